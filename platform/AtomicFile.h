// A small file that several processes read and change, such as the
// registry or the list of replacements at the next start. A change takes
// an exclusive lock, reads the file, writes a complete new file beside it,
// syncs it, renames it over the old one and syncs the folder: two writers
// never lose each other's changes, and a reader, a crash or a full disk
// never sees or leaves a half-written file.
//
// The lock is taken on a separate file beside it ("<file>.lock"): the file
// itself is replaced on every change, so a lock on it would be a lock on a
// file that is no longer there. Every function returns 0 or an errno value.
#pragma once

#include <functional>
#include <string>

namespace platform {

class AtomicFile {
 public:
  explicit AtomicFile(std::string path);

  // The lock file beside the file at path.
  static std::string LockPath(const std::string& path);

  // The whole file, read under a shared lock; a missing file reads as
  // empty. Without a lock file no writer has run yet, and the file is
  // read without the lock (which needs no write access to the folder).
  int Read(std::string* bytes) const;

  // Under the exclusive lock: reads the file (empty when missing) and lets
  // change alter the bytes; when change returns 0 and sets *changed, the
  // bytes replace the file, which keeps its permissions and, where the
  // process may set it, its owner. Returns change's result or the error of
  // the file operation. The folder must exist.
  using Change = std::function<int(std::string& bytes, bool* changed)>;
  int Modify(const Change& change) const;

 private:
  void RemoveStaleTemporaries() const;

  std::string path_;
};

}  // namespace platform
