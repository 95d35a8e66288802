#include "platform/DurableFile.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>

#include "platform/FileHandle.h"
#include "platform/Files.h"

namespace platform {

namespace {

constexpr const char* kTemporaryInfix = ".tmp-";
constexpr std::size_t kTemporarySuffixLength = 6;  // mkstemp's XXXXXX
constexpr mode_t kNewFileMode = 0644;

// Writes, syncs (when asked) and closes; the first error wins.
int WriteSyncClose(FileHandle& file, std::string_view bytes, bool sync = true) {
  int result = WriteAll(file.Get(), bytes);
  if (result == 0 && sync && ::fsync(file.Get()) != 0) result = errno;
  int closeResult = file.Close();
  return result != 0 ? result : closeResult;
}

// Gives the temporary the permissions of a new file or, with keep, those
// of the file it replaces and (where the process may set it) its owner.
int SetAttributes(int fd, const std::string& path, bool keep) {
  struct stat old {};
  if (!keep || ::stat(path.c_str(), &old) != 0) return ::fchmod(fd, kNewFileMode) == 0 ? 0 : errno;
  if (::fchmod(fd, old.st_mode & 07777) != 0) return errno;
  // An ordinary user may not give files away: the file is then theirs.
  [[maybe_unused]] int ignored = ::fchown(fd, old.st_uid, old.st_gid);
  return 0;
}

// A complete copy is written beside the file and renamed over it; with
// sync the copy and then the folder are synced.
int ReplaceThroughTemporary(const std::string& path, std::string_view bytes, const std::string& infix, bool sync,
                            bool keepAttributes) {
  std::string temporary = path + infix + "XXXXXX";
  FileHandle file(::mkostemp(temporary.data(), O_CLOEXEC));
  if (file.Get() < 0) return errno;
  int result = SetAttributes(file.Get(), path, keepAttributes);
  if (result == 0) result = WriteSyncClose(file, bytes, sync);
  if (result == 0 && ::rename(temporary.c_str(), path.c_str()) != 0) result = errno;
  if (result != 0) {
    ::unlink(temporary.c_str());
    return result;
  }
  return sync ? SyncFolder(FolderOf(path)) : 0;
}

}  // namespace

int SyncFolder(const std::string& folder) {
  FileHandle dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.Get() < 0) return errno;
  if (::fsync(dir.Get()) != 0) return errno;
  return dir.Close();
}

int SyncFileSystem(const std::string& path) {
  FileHandle file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.Get() < 0) return errno;
  if (::syncfs(file.Get()) != 0) return errno;
  return file.Close();
}

int CreateFileDurably(const std::string& path, std::string_view bytes) {
  FileHandle file(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kNewFileMode));
  if (file.Get() < 0) return errno;
  int result = WriteSyncClose(file, bytes);
  if (result != 0) ::unlink(path.c_str());
  return result;
}

int ReplaceFile(const std::string& path, std::string_view bytes, bool sync) {
  return ReplaceThroughTemporary(path, bytes, kTemporaryInfix, sync, false);
}

int ReplaceFileKeepingAttributes(const std::string& path, std::string_view bytes, const std::string& temporaryInfix) {
  return ReplaceThroughTemporary(path, bytes, temporaryInfix, true, true);
}

int RenameWithoutReplacing(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // A file system without the flag: a hard link fails on an existing
    // name just the same.
    if (::link(from.c_str(), to.c_str()) != 0) return errno;
    ::unlink(from.c_str());
  }
  return SyncFolder(FolderOf(to));
}

std::optional<std::uint64_t> FreeBytes(const std::string& path) {
  struct statvfs status {};
  if (::statvfs(path.c_str(), &status) != 0) return std::nullopt;
  return static_cast<std::uint64_t>(status.f_bavail) * status.f_frsize;
}

bool IsReplacementTemporary(const std::string& fileName) {
  std::size_t at = fileName.rfind(kTemporaryInfix);
  return at != std::string::npos && at > 0 &&
         fileName.size() - at == std::char_traits<char>::length(kTemporaryInfix) + kTemporarySuffixLength;
}

}  // namespace platform
