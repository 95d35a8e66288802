// The registry file on disk: read under a shared lock, changed under an
// exclusive lock by writing a complete new file and renaming it over the
// old one, so that a reader, a crash or a full disk never sees or leaves a
// half-written registry.
//
// The lock is taken on a separate file beside the registry ("<file>.lock"):
// the registry file itself is replaced on every change, so a lock on it
// would be a lock on a file that is no longer there.
#pragma once

#include <functional>
#include <string>

#include "platform/RegistryHive.h"

namespace platform {

class RegistryFile {
 public:
  explicit RegistryFile(std::string path);

  // Reads and parses the file; a missing file is an empty registry.
  // 0 or an errno value (EINVAL for a file that cannot be parsed).
  int Read(RegistryHive* hive) const;

  // Reads the file, lets change alter it and writes it back when change
  // returns 0 and sets *changed. Returns change's result or the error of the
  // file operation. The folder is created when it does not exist yet.
  using Change = std::function<int(RegistryHive& hive, bool* changed)>;
  int Modify(const Change& change) const;

 private:
  std::string DataPath() const;
  int ReadUnlocked(const std::string& dataPath, RegistryHive* hive) const;
  int WriteAtomically(const std::string& dataPath, const std::string& text) const;
  void RemoveStaleTemporaries(const std::string& dataPath) const;

  std::string path_;
};

}  // namespace platform
