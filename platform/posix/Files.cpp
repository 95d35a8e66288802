#include "platform/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/FileHandle.h"
#include "platform/posix/StatStatus.h"

namespace platform {

namespace {

std::optional<mode_t> FileType(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return std::nullopt;
  return status.st_mode & S_IFMT;
}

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

int ReadAll(int fd, std::string& bytes) {
  constexpr std::size_t kPiece = 64 * 1024;
  for (;;) {
    const std::size_t before = bytes.size();
    bytes.resize(before + kPiece);
    const ssize_t n = ::read(fd, bytes.data() + before, kPiece);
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

bool Exists(const std::string& path) { return FileType(path).has_value(); }

bool IsRegularFile(const std::string& path) { return FileType(path) == S_IFREG; }

bool IsFolder(const std::string& path) { return FileType(path) == S_IFDIR; }

int StatusOf(const std::string& path, FileStatus& status) {
  struct stat raw {};
  if (::stat(path.c_str(), &raw) != 0) return errno;
  status = StatusFromStat(raw);
  return 0;
}

int StatusOf(int fd, FileStatus& status) {
  struct stat raw {};
  if (::fstat(fd, &raw) != 0) return errno;
  status = StatusFromStat(raw);
  return 0;
}

int OpenForReading(const std::string& path) { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK); }

bool ReadExactly(int fd, std::string& bytes) {
  std::size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t count = ::pread(fd, bytes.data() + got, bytes.size() - got, static_cast<off_t>(got));
    if (count <= 0) return false;
    got += static_cast<std::size_t>(count);
  }
  return true;
}

void Close(int fd) { ::close(fd); }

int RemoveFile(const std::string& path) { return ::unlink(path.c_str()) == 0 ? 0 : errno; }

int Rename(const std::string& from, const std::string& to) {
  return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int MakePrivateFolder(std::string& pattern) { return ::mkdtemp(pattern.data()) != nullptr ? 0 : errno; }

int AccessError(const std::string& path, int access) {
  const int mode = ((access & kMayRead) != 0 ? R_OK : 0) | ((access & kMayWrite) != 0 ? W_OK : 0) |
                   ((access & kMayEnter) != 0 ? X_OK : 0);
  return ::access(path.c_str(), mode) == 0 ? 0 : errno;
}

}  // namespace platform
