#include "server/search/PrivateFolder.h"

#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "server/shell/ServerLog.h"

std::optional<PrivateFolder> PrivateFolder::Make() {
  std::error_code error;
  std::string pattern = (std::filesystem::temp_directory_path(error) / "docuvelle-view-XXXXXX").string();
  // mkdtemp makes the folder readable by its owner only.
  if (error || ::mkdtemp(pattern.data()) == nullptr) {
    LogMessage(0, "PrivateFolder::Make() - no folder for a conversion: %s", std::strerror(error ? error.value() : errno));
    return std::nullopt;
  }
  return PrivateFolder(pattern);
}

PrivateFolder::~PrivateFolder() {
  if (path_.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}
