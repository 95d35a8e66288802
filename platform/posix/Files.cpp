/*
 * Wraps the POSIX file calls the program needs, most returning 0 on success or the errno value of
 * the failing call. Status turns a stat or lstat result into FileStatus through StatusFromStat,
 * and the existence and kind tests build on it: the plain ones follow symbolic links, the Link
 * ones report the link itself. WriteAll and ReadAll loop over short transfers and retry after
 * EINTR. The copying and durable-file code elsewhere in this layer writes through WriteAll.
 */
#include "platform/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "platform/FileHandle.h"
#include "platform/posix/StatStatus.h"

namespace platform {

namespace {

int Status(const std::string& path, bool followLinks, FileStatus& result) {
  struct stat status {};
  // followLinks picks stat, which reports a link's target, or lstat, which reports the link.
  if ((followLinks ? ::stat(path.c_str(), &status) : ::lstat(path.c_str(), &status)) != 0) return errno;
  result = StatusFromStat(status);
  return 0;
}

// Any stat failure, including a dangling link or a missing permission, gives no kind, so Exists,
// IsRegularFile and IsFolder all answer false then.
std::optional<FileKind> KindOf(const std::string& path) {
  FileStatus status;
  if (Status(path, true, status) != 0) return std::nullopt;
  return status.kind;
}

// For calls that return 0 or -1; errno is read only on failure, before anything else can change
// it.
int ErrorOf(int result) { return result == 0 ? 0 : errno; }

}  // namespace

int WriteAll(int fd, std::string_view bytes) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    written += static_cast<std::size_t>(n);
  }
  return 0;
}

// Appends to bytes rather than replacing them, so anything already in the string stays in front.
int ReadAll(int fd, std::string& bytes) {
  constexpr std::size_t kPiece = 64 * 1024;
  for (;;) {
    const std::size_t before = bytes.size();
    bytes.resize(before + kPiece);
    const ssize_t n = ::read(fd, bytes.data() + before, kPiece);
    // Grows by a 64 KiB piece, then shrinks back to what was actually read, so on EOF, an error or
    // EINTR no unread zero bytes remain in the string.
    bytes.resize(before + (n > 0 ? static_cast<std::size_t>(n) : 0));
    if (n == 0) return 0;
    if (n < 0 && errno != EINTR) return errno;
  }
}

std::optional<std::string> ReadAll(const std::string& path) {
  FileHandle file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.Get() < 0) return std::nullopt;
  std::string bytes;
  if (ReadAll(file.Get(), bytes) != 0) return std::nullopt;
  return bytes;
}

bool Exists(const std::string& path) { return KindOf(path).has_value(); }

bool IsRegularFile(const std::string& path) { return KindOf(path) == FileKind::kRegular; }

bool IsFolder(const std::string& path) { return KindOf(path) == FileKind::kFolder; }

// "docs/a.txt" gives "docs" and "a.txt" gives "." because its parent_path is empty; the result
// never ends up empty.
std::string FolderOf(const std::string& path) {
  std::string folder = std::filesystem::path(path).parent_path().string();
  return folder.empty() ? "." : folder;
}

int StatusOf(const std::string& path, FileStatus& status) { return Status(path, true, status); }

int StatusOf(int fd, FileStatus& status) {
  struct stat raw {};
  if (::fstat(fd, &raw) != 0) return errno;
  status = StatusFromStat(raw);
  return 0;
}

int LinkStatusOf(const std::string& path, FileStatus& status) { return Status(path, false, status); }

// Uses lstat, so a dangling symbolic link still counts as an existing name, though Exists says
// false for it.
bool NameExists(const std::string& path) {
  FileStatus status;
  return LinkStatusOf(path, status) == 0;
}

bool IsSymbolicLink(const std::string& path) {
  FileStatus status;
  return LinkStatusOf(path, status) == 0 && status.kind == FileKind::kSymbolicLink;
}

std::optional<std::vector<std::string>> FolderEntries(const std::string& folder) {
  std::unique_ptr<DIR, int (*)(DIR*)> listing(::opendir(folder.c_str()), ::closedir);
  if (!listing) return std::nullopt;
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(listing.get())) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(std::move(name));
  }
  return names;
}

// O_NONBLOCK keeps the open from waiting when the path names a FIFO with no writer.
int OpenForReading(const std::string& path) { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK); }

bool ReadExactly(int fd, std::string& bytes) {
  std::size_t got = 0;
  while (got < bytes.size()) {
    // Reads at offset got, so the bytes always come from the start of the file, whatever the
    // descriptor's position; a file shorter than bytes.size() reaches a 0 count and gives false.
    const ssize_t count = ::pread(fd, bytes.data() + got, bytes.size() - got, static_cast<off_t>(got));
    if (count <= 0) return false;
    got += static_cast<std::size_t>(count);
  }
  return true;
}

void Close(int fd) { ::close(fd); }

int RemoveFile(const std::string& path) { return ErrorOf(::unlink(path.c_str())); }

int RemoveFolder(const std::string& folder) { return ErrorOf(::rmdir(folder.c_str())); }

int MakeFolder(const std::string& folder, unsigned permissions) {
  return ErrorOf(::mkdir(folder.c_str(), static_cast<mode_t>(permissions)));
}

int Rename(const std::string& from, const std::string& to) { return ErrorOf(::rename(from.c_str(), to.c_str())); }

int SetPermissions(const std::string& path, unsigned permissions) {
  return ErrorOf(::chmod(path.c_str(), static_cast<mode_t>(permissions)));
}

int MakeSymbolicLink(const std::string& target, const std::string& link) {
  return ErrorOf(::symlink(target.c_str(), link.c_str()));
}

// mkstemps replaces the six X's before the suffix, e.g. prefix "/x/log-" and suffix ".txt" give
// "/x/log-Ab3dE9.txt". The file is left empty and its descriptor is closed when file goes out of
// scope; only the name is handed back.
int CreateUniqueFile(const std::string& prefix, const std::string& suffix, std::string& path) {
  std::string name = prefix + "XXXXXX" + suffix;
  FileHandle file(::mkstemps(name.data(), static_cast<int>(suffix.size())));
  if (file.Get() < 0) return errno;
  path = name;
  return 0;
}

int MakePrivateFolder(std::string& pattern) { return ::mkdtemp(pattern.data()) != nullptr ? 0 : errno; }

// Opening for writing fails with ETXTBSY while the file is being run as a program; any other
// failure, or success, gives false.
bool IsRunningProgram(const std::string& path) {
  FileHandle file(::open(path.c_str(), O_RDWR | O_CLOEXEC));
  return file.Get() < 0 && errno == ETXTBSY;
}

// Maps the platform access flags onto access(2) bits; with none set the mode is 0 (F_OK), which
// tests existence only.
int AccessError(const std::string& path, int access) {
  const int mode = ((access & kMayRead) != 0 ? R_OK : 0) | ((access & kMayWrite) != 0 ? W_OK : 0) |
                   ((access & kMayEnter) != 0 ? X_OK : 0);
  return ::access(path.c_str(), mode) == 0 ? 0 : errno;
}

}  // namespace platform
