/*
 * Makes a uniquely named folder under the system temporary folder and removes it with all it holds
 * when its owner is destroyed; a moved-from object holds an empty path and removes nothing.
 */
#include "server/search/PrivateFolder.h"

#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/Files.h"
#include "server/shell/ServerLog.h"

std::optional<PrivateFolder> PrivateFolder::Make() {
  std::error_code error;
  std::string pattern = (std::filesystem::temp_directory_path(error) / "docuvelle-view-XXXXXX").string();
  // A failed temporary-folder lookup reports its own error code; otherwise the platform call's
  // result decides, 0 meaning success and anything else passed to strerror as an error number.
  const int failure = error ? error.value() : platform::MakePrivateFolder(pattern);
  if (failure != 0) {
    LogMessage(0, "PrivateFolder::Make() - no folder for a conversion: %s", std::strerror(failure));
    return std::nullopt;
  }
  // After the platform call, pattern is taken as the folder's path.
  return PrivateFolder(pattern);
}

PrivateFolder::~PrivateFolder() {
  // The path is empty after a move, so only the last owner removes the folder.
  if (path_.empty()) return;
  std::error_code ignored;
  // Removal errors are dropped, since a destructor has no way to report them.
  std::filesystem::remove_all(path_, ignored);
}
