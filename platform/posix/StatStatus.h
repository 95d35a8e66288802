// The system's stat record as the FileStatus the rest of the tree sees.
#pragma once

#include <sys/stat.h>

#include "platform/Files.h"

namespace platform {

inline FileStatus StatusFromStat(const struct stat& status) {
  FileStatus result;
  if (S_ISREG(status.st_mode)) {
    result.kind = FileKind::kRegular;
  } else if (S_ISDIR(status.st_mode)) {
    result.kind = FileKind::kFolder;
  } else if (S_ISLNK(status.st_mode)) {
    result.kind = FileKind::kSymbolicLink;
  }
  result.size = static_cast<std::int64_t>(status.st_size);
  result.modified = status.st_mtime;
  result.permissions = static_cast<unsigned>(status.st_mode & 07777);
  return result;
}

}  // namespace platform
