#include "setup/FolderCheck.h"

#include "platform/Files.h"
#include "setup/FormatText.h"
#include "setup/FrameworkBox.h"
#include "setup/Messages.h"

namespace {

// Creates the prefix when it is missing and checks that it is a folder.
bool EnsureFolder(const std::string& prefix) {
  platform::FileStatus status;
  if (platform::StatusOf(prefix, status) != 0) {
    if (int error = platform::MakeFolder(prefix, 0755)) {
      // The folder that may not be written is named with the reason.
      if (IsPermissionError(error)) {
        reportSystemError(FormatText("Failed to create directory [%s]", prefix.c_str()).c_str(), error);
      } else {
        showMessage("Failed to create directory [%s]", prefix.c_str());
      }
      return false;
    }
    platform::StatusOf(prefix, status);
  }
  if (status.kind != platform::FileKind::kFolder) {
    showMessage("Error.  The data directory [%s] is not a directory", prefix.c_str());
    return false;
  }
  return true;
}

}  // namespace

bool checkAndCreateFolder(const std::string& path, bool askFirst) {
  // The shortest folder worth checking is the root's child, as in "/a".
  if (path.size() < 2) {
    showMessage("Not enuf chars in dir");
    return false;
  }
  if (path[0] != '/') {
    showMessage("Failed to create directory [%s] as it has invalid drive letter", path.c_str());
    return false;
  }
  std::string folder = path;
  if (folder.back() != '/') folder += '/';
  // The path with its closing separator must fit the path buffer; a longer
  // one is refused rather than cut.
  if (folder.size() >= kMaxPath) {
    showMessage("Failed to create directory [%s]", path.c_str());
    return false;
  }
  if (askFirst && !platform::IsFolder(folder)) {
    if (!AskYesNo(FormatText("The directory [%s] does not exist. Create directory?", folder.c_str()))) return false;
  }
  // The root itself is never examined: the walk starts behind it.
  for (std::size_t slash = folder.find('/', 1); slash != std::string::npos; slash = folder.find('/', slash + 1)) {
    if (!EnsureFolder(folder.substr(0, slash))) return false;
  }
  return true;
}
