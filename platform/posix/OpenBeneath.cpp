#include "platform/OpenBeneath.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

namespace {

// Kernels before 5.6 lack openat2: open normally, then look at where the
// descriptor landed. Slower, and a link swapped in between is caught by the
// check afterwards rather than during the walk.
int OpenThenCheck(int folder, const std::string& relative, int flags, LinkRule links) {
  if (links == kNoLinks) {
    errno = ELOOP;  // no cheap way to tell: let the caller take the slower path
    return -1;
  }
  if (!relative.empty() && relative.front() == '/') {
    errno = EXDEV;
    return -1;
  }
  const int fd = ::openat(folder, relative.c_str(), flags);
  if (fd < 0) return -1;
  if (!IsInsideFolder(DescriptorPath(fd), DescriptorPath(folder))) {
    ::close(fd);
    errno = EXDEV;
    return -1;
  }
  return fd;
}

}  // namespace

int OpenBeneath(int folder, const std::string& relative, int flags, LinkRule links) {
  open_how how{};
  how.flags = static_cast<unsigned long long>(flags);
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
  if (links == kNoLinks) how.resolve |= RESOLVE_NO_SYMLINKS;
  // The kernel refuses with EAGAIN when a rename elsewhere raced the walk.
  for (int attempt = 0; attempt < 3; ++attempt) {
    const long fd = ::syscall(SYS_openat2, folder, relative.c_str(), &how, sizeof how);
    if (fd >= 0) return static_cast<int>(fd);
    if (errno == ENOSYS) return OpenThenCheck(folder, relative, flags, links);
    if (errno != EAGAIN) return -1;
  }
  errno = ENOENT;
  return -1;
}

int OpenBeneathForReading(int folder, const std::string& relative, LinkRule links) {
  return OpenBeneath(folder, relative, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, links);
}

int OpenFolderForBeneath(const std::string& path) { return ::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC); }

std::string DescriptorPath(int fd) {
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  std::string path(256, '\0');
  for (;;) {
    const ssize_t length = ::readlink(link.c_str(), path.data(), path.size());
    if (length < 0) return std::string();
    if (static_cast<std::size_t>(length) < path.size()) {
      path.resize(static_cast<std::size_t>(length));
      return path;
    }
    path.resize(path.size() * 2);
  }
}

bool IsInsideFolder(const std::string& path, const std::string& folder) {
  if (folder.empty() || path.empty()) return false;
  if (path == folder) return true;
  const std::string prefix = folder == "/" ? folder : folder + "/";
  return path.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace platform
