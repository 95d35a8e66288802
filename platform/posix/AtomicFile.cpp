/*
 * Keeps a file consistent across processes through a separate ".lock" file. Read takes a shared
 * flock on it when it exists. Modify creates it, takes the exclusive lock, reads the current bytes
 * and lets the change edit them. Only when the change reports an edit is the file replaced through
 * a temporary. Temporaries left by writers that died are removed under the exclusive lock before
 * each replacement.
 */
#include "platform/AtomicFile.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <vector>

#include "platform/DurableFile.h"
#include "platform/FileHandle.h"
#include "platform/Files.h"

namespace platform {

namespace {

constexpr const char* kTemporaryInfix = ".new-";
constexpr std::size_t kTemporarySuffixLength = 6;  // mkstemp's XXXXXX
constexpr int kNewFileMode = 0644;

int LockFile(int fd, int operation) {
  while (::flock(fd, operation) != 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

// The file's bytes, to be read with the lock held.
int ReadLocked(const std::string& path, std::string* bytes) {
  bytes->clear();
  FileHandle file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  // A missing file reads as empty bytes with result 0, so the first Modify starts from an empty
  // string.
  if (file.Get() < 0) return errno == ENOENT ? 0 : errno;
  return ReadAll(file.Get(), *bytes);
}

}  // namespace

AtomicFile::AtomicFile(std::string path) : path_(std::move(path)) {}

std::string AtomicFile::LockPath(const std::string& path) { return path + ".lock"; }

int AtomicFile::Read(std::string* bytes) const {
  FileHandle lock(::open(LockPath(path_).c_str(), O_RDONLY | O_CLOEXEC));
  // Without a lock file no Modify has created one yet, so the read goes ahead without a lock.
  if (lock.Get() >= 0) {
    if (int error = LockFile(lock.Get(), LOCK_SH)) return error;
  }
  return ReadLocked(path_, bytes);
}

int AtomicFile::Modify(const Change& change) const {
  FileHandle lock(::open(LockPath(path_).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, kNewFileMode));
  if (lock.Get() < 0) return errno;
  if (int error = LockFile(lock.Get(), LOCK_EX)) return error;

  std::string bytes;
  if (int error = ReadLocked(path_, &bytes)) return error;
  bool changed = false;
  if (int result = change(bytes, &changed)) return result;
  if (!changed) return 0;
  RemoveStaleTemporaries();
  return ReplaceFileKeepingAttributes(path_, bytes, kTemporaryInfix);
}

void AtomicFile::RemoveStaleTemporaries() const {
  // A temporary file exists only while its writer holds the exclusive lock;
  // one found by the holder of that lock was left by a writer that died.
  const std::string prefix = std::filesystem::path(path_).filename().string() + kTemporaryInfix;
  const std::string folder = FolderOf(path_);
  std::optional<std::vector<std::string>> names = FolderEntries(folder);
  if (!names) return;
  for (const std::string& name : *names) {
    // A temporary is the prefix plus exactly six mkstemp characters: for a file named settings the
    // prefix "settings.new-" has 13 characters, so only 19-character names that start with it are
    // removed.
    if (name.size() == prefix.size() + kTemporarySuffixLength && name.compare(0, prefix.size(), prefix) == 0) {
      RemoveFile(folder + "/" + name);
    }
  }
}

}  // namespace platform
