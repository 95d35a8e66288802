#include "platform/CopyFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/FileHandle.h"
#include "platform/Files.h"

namespace platform {

namespace {

int CopyContent(int in, int out) {
  char buffer[65536];
  for (;;) {
    ssize_t got = ::read(in, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return errno;
    if (got == 0) return 0;
    if (int error = WriteAll(out, std::string_view(buffer, static_cast<std::size_t>(got)))) return error;
  }
}

// The new file is written under a hidden name in the destination's folder
// and then renamed over the destination. A program that has the old file
// open or mapped (a shared library above all) keeps reading the old bytes;
// overwriting in place would cut the file under it and crash it.
std::string StagingPattern(const std::string& to) {
  const std::size_t slash = to.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : to.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? to : to.substr(slash + 1);
  return folder + "." + name + ".XXXXXX";
}

}  // namespace

int CopyFileReplacing(const std::string& from, const std::string& to) {
  FileHandle in(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
  if (in.Get() < 0) return errno;
  struct stat status {};
  if (::fstat(in.Get(), &status) != 0) return errno;
  if (!S_ISREG(status.st_mode)) return EISDIR;
  struct stat existing {};
  if (::stat(to.c_str(), &existing) == 0) {
    // Replacing the file with itself would only lose it.
    if (existing.st_dev == status.st_dev && existing.st_ino == status.st_ino) return EINVAL;
    // A destination that may not be written (a running program: ETXTBSY)
    // is not replaced either.
    FileHandle probe(::open(to.c_str(), O_WRONLY | O_CLOEXEC));
    if (probe.Get() < 0) return errno;
  }

  std::string staging = StagingPattern(to);
  FileHandle out(::mkstemp(staging.data()));
  if (out.Get() < 0) return errno;
  int failure = CopyContent(in.Get(), out.Get());
  if (failure == 0 && ::fchmod(out.Get(), status.st_mode & 0777) != 0) failure = errno;
  const timespec times[2] = {status.st_atim, status.st_mtim};
  if (failure == 0 && ::futimens(out.Get(), times) != 0) failure = errno;
  if (failure == 0 && ::fsync(out.Get()) != 0) failure = errno;
  if (int closeError = out.Close(); closeError != 0 && failure == 0) failure = closeError;
  if (failure == 0 && ::rename(staging.c_str(), to.c_str()) != 0) failure = errno;
  if (failure != 0) ::unlink(staging.c_str());
  return failure;
}

}  // namespace platform
