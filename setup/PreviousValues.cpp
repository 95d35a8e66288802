/*
 * Wraps registry writes so that the first write to each key and value name records the prior
 * value, later writes only refresh what was written, and Restore puts back prior values that still
 * hold the attempt's last write.
 */
#include "setup/PreviousValues.h"

#include "platform/AsciiText.h"

namespace {

// Large enough for any value an administrator could have put there.
constexpr std::size_t kWholeValue = 1 << 20;

}  // namespace

int PreviousValues::Record(platform::RegistryKey& key, const std::string& name, const std::function<int()>& write) {
  Entry* entry = nullptr;
  // Path and name compare without letter case, so "MainPath" and "mainpath" share one entry.
  for (Entry& e : entries_) {
    if (platform::EqualsIgnoringCase(e.keyPath, key.Path()) && platform::EqualsIgnoringCase(e.name, name)) entry = &e;
  }
  if (entry == nullptr) {
    Entry fresh{key.Path(), name, false, {}, {}};
    fresh.existed = key.Query(name, kWholeValue, &fresh.before) == 0;
    entries_.push_back(std::move(fresh));
    entry = &entries_.back();
  }
  int result = write();
  // A failed write leaves the recorded written value as it was.
  if (result == 0) key.Query(name, kWholeValue, &entry->written);
  return result;
}

int PreviousValues::SetString(platform::RegistryKey& key, const std::string& name, const std::string& text) {
  return Record(key, name, [&] { return key.SetString(name, text); });
}

int PreviousValues::SetDword(platform::RegistryKey& key, const std::string& name, std::uint32_t value) {
  return Record(key, name, [&] { return key.SetDword(name, value); });
}

void PreviousValues::Restore() {
  for (const Entry& entry : entries_) {
    if (!entry.existed) continue;
    platform::RegistryKey key;
    if (platform::RegistryKey::Open(entry.keyPath, &key) != 0) continue;
    platform::RegistryValue now;
    if (key.Query(entry.name, kWholeValue, &now) != 0) continue;
    // Something else changed the value since the attempt's write, so the later value stays.
    if (now.type != entry.written.type || now.data != entry.written.data) continue;
    key.Set(entry.name, entry.before.type, entry.before.data.data(), entry.before.data.size());
  }
  entries_.clear();
}
