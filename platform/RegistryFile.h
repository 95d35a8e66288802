// The registry file on disk: an AtomicFile, so that a reader, a crash or a
// full disk never sees or leaves a half-written registry, and the server
// and the installer never lose each other's writes.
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

  std::string path_;
};

}  // namespace platform
