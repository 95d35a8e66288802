// The registry values that an installation attempt overwrote, as they
// were before it, so that a failed attempt puts the earlier configuration
// back ("FileId" above all: the server's document ids go on from it).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Registry.h"

class PreviousValues {
 public:
  // Write through these: each remembers the value as it was before the
  // attempt's first write to it, and what the attempt wrote. The result
  // is the write's.
  int SetString(platform::RegistryKey& key, const std::string& name, const std::string& text);
  int SetDword(platform::RegistryKey& key, const std::string& name, std::uint32_t value);

  // Writes back every overwritten value that still holds what the attempt
  // wrote (one that changed since, such as a FileId that the running
  // server advanced, stays). Values the attempt created are left to the
  // caller's rollback. Forgets everything afterwards.
  void Restore();
  void Forget() { entries_.clear(); }

 private:
  struct Entry {
    std::string keyPath;
    std::string name;
    bool existed;
    platform::RegistryValue before;
    platform::RegistryValue written;
  };

  int Record(platform::RegistryKey& key, const std::string& name, const std::function<int()>& write);

  std::vector<Entry> entries_;
};
