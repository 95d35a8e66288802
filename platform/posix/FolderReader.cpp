/*
 * Lists a folder one entry at a time through a DIR stream owned by the nested Folder, whose
 * destructor closes it when the reader is destroyed or opens another folder.
 */
#include "platform/FolderReader.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include "platform/posix/StatStatus.h"

namespace platform {

struct FolderReader::Folder {
  explicit Folder(DIR* opened) : dir(opened) {}
  ~Folder() { ::closedir(dir); }
  DIR* dir;
};

FolderReader::FolderReader() = default;

FolderReader::~FolderReader() = default;

bool FolderReader::Open(const std::string& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return false;
  folder_ = std::make_unique<Folder>(dir);
  return true;
}

std::optional<std::string> FolderReader::Next() {
  if (!folder_) return std::nullopt;
  const dirent* entry = ::readdir(folder_->dir);
  if (entry == nullptr) return std::nullopt;
  // Every name readdir gives is passed on, "." and ".." included.
  return std::string(entry->d_name);
}

FileStatus FolderReader::StatusOf(const std::string& name) const {
  FileStatus result;
  if (!folder_) return result;
  const int fd = ::dirfd(folder_->dir);
  struct stat status {};
  // Relative to the open folder's descriptor. A dangling link fails the following call, so the
  // second call reports the link itself; when both fail, a default FileStatus comes back.
  if (::fstatat(fd, name.c_str(), &status, 0) != 0 && ::fstatat(fd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
    return result;
  }
  return StatusFromStat(status);
}

}  // namespace platform
