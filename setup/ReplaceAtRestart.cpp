#include "setup/ReplaceAtRestart.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/Folders.h"

namespace {

constexpr char kRenameHeader[] = "[Rename]\r\n";

class LockedFile {
 public:
  // Not shared: a second installer waits until this one is done. The
  // file is replaced by a new one when written, so a waiter that got the
  // lock of a replaced file opens the new one and waits again.
  explicit LockedFile(const std::string& path) {
    for (int attempt = 0; attempt < 100; ++attempt) {
      fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
      if (fd_ < 0) return;
      struct stat held {}, named {};
      if (::flock(fd_, LOCK_EX) == 0 && ::fstat(fd_, &held) == 0 && ::stat(path.c_str(), &named) == 0 &&
          held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
        mode_ = held.st_mode & 0777;
        return;
      }
      ::close(fd_);
      fd_ = -1;
    }
  }
  ~LockedFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  LockedFile(const LockedFile&) = delete;
  LockedFile& operator=(const LockedFile&) = delete;
  int fd() const { return fd_; }
  mode_t mode() const { return mode_; }

 private:
  int fd_ = -1;
  mode_t mode_ = 0644;
};

bool ReadAll(int fd, std::string* content) {
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    content->append(buffer, static_cast<std::size_t>(n));
  }
}

bool WriteAll(int fd, const std::string& content) {
  std::size_t done = 0;
  while (done < content.size()) {
    ssize_t n = ::write(fd, content.data() + done, content.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Replaces the file's bytes as one step: a crash leaves either the old or
// the new file, never a half-written one.
bool ReplaceFile(const std::string& path, const std::string& content, mode_t mode) {
  std::string temporary = path + ".new";
  int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  if (fd < 0) return false;
  bool written = WriteAll(fd, content) && ::fsync(fd) == 0;
  if (::close(fd) != 0) written = false;
  if (!written || ::rename(temporary.c_str(), path.c_str()) != 0) {
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace

std::string WithRenameEntry(const std::string& content, const std::string& entryLine) {
  // The section is searched like a C string: bytes behind a NUL are not
  // looked at, and the header must match in letter case.
  std::size_t textEnd = content.find('\0');
  std::string text = content.substr(0, textEnd);
  std::size_t header = text.find(kRenameHeader);
  if (header == std::string::npos) return content + kRenameHeader + entryLine;
  std::string result = content;
  result.insert(header + std::strlen(kRenameHeader), entryLine);
  return result;
}

bool replaceAtRestart(const std::string& existing, const std::optional<std::string>& newName) {
  // This platform offers no delayed move of its own, so the entry always
  // goes to WinInit.Ini.
  std::string entryLine = newName.value_or("NUL") + "=" + existing + "\r\n";
  std::optional<std::string> windowsFolder = platform::WindowsFolder();
  if (!windowsFolder) return false;
  std::string path = *windowsFolder + "/WinInit.Ini";

  LockedFile file(path);
  if (file.fd() < 0) return false;
  std::string content;
  if (!ReadAll(file.fd(), &content)) return false;
  return ReplaceFile(path, WithRenameEntry(content, entryLine), file.mode());
}
