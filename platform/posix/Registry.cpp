/*
 * Gives registry keys and values over one text file. Each call rereads that file: reads parse it
 * into a RegistryHive, and changes go through RegistryFile::Modify, whose callback edits the
 * parsed hive and sets a changed flag telling whether the file must be rewritten. A RegistryKey
 * keeps only its path, so its key can vanish between calls; results are errno values, 0 for
 * success.
 */
#include "platform/Registry.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "platform/ErrorText.h"
#include "platform/LittleEndian.h"
#include "platform/RegistryFile.h"
#include "platform/RegistryHive.h"

namespace platform {

namespace {

constexpr const char* kDefaultRegistryPath = "/etc/docuvelle/registry.reg";

RegistryFile TheFile() { return RegistryFile(RegistryFilePath()); }

std::vector<unsigned char> Bytes(const void* data, std::size_t size) {
  const auto* begin = static_cast<const unsigned char*>(data);
  return std::vector<unsigned char>(begin, begin + size);
}

}  // namespace

std::string RegistryFilePath() {
  const char* path = std::getenv("DOCUVELLE_REGISTRY");
  // An unset and an empty DOCUVELLE_REGISTRY both fall back to the default path.
  return (path != nullptr && *path != '\0') ? path : kDefaultRegistryPath;
}

std::optional<std::string> RegistryFileProblem() {
  const std::string path = RegistryFilePath();
  RegistryHive hive;
  int error = RegistryFile(path).Read(&hive);
  if (error == 0) return std::nullopt;
  const RegistryHive::ParseError& parseError = hive.LastParseError();
  // A positive line marks a parse failure, reported with its line and reason; any other error is a
  // system error number.
  if (parseError.line > 0) return path + ", line " + std::to_string(parseError.line) + ": " + parseError.reason;
  return path + ": " + SystemErrorPhrase(error);
}

int RegistryKey::Open(const std::string& path, RegistryKey* key) {
  if (!RegistryHive::ValidKeyPath(path)) return EINVAL;
  RegistryHive hive;
  if (int error = TheFile().Read(&hive)) return error;
  if (hive.FindKey(path) == nullptr) return ENOENT;
  key->path_ = path;
  return 0;
}

int RegistryKey::Create(const std::string& path, RegistryKey* key, bool* created) {
  if (!RegistryHive::ValidKeyPath(path)) return EINVAL;
  bool added = false;
  int error = TheFile().Modify([&](RegistryHive& hive, bool* changed) {
    added = hive.AddKey(path);
    *changed = added;
    return 0;
  });
  if (error != 0) return error;
  key->path_ = path;
  if (created != nullptr) *created = added;
  return 0;
}

int RegistryKey::DeleteKey(const std::string& path) {
  if (!RegistryHive::ValidKeyPath(path)) return EINVAL;
  return TheFile().Modify([&](RegistryHive& hive, bool* changed) {
    if (hive.FindKey(path) == nullptr) return ENOENT;
    // RemoveKey erases just the one matching entry, so a key with subkeys is refused rather than
    // leaving its children behind.
    if (hive.HasSubkeys(path)) return ENOTEMPTY;
    hive.RemoveKey(path);
    *changed = true;
    return 0;
  });
}

int RegistryKey::Query(const std::string& name, std::size_t capacity, RegistryValue* value) const {
  RegistryHive hive;
  if (int error = TheFile().Read(&hive)) return error;
  const RegistryHive::Key* key = hive.FindKey(path_);
  if (key == nullptr) return ENOENT;  // deleted since it was opened
  const RegistryHive::Value* stored = RegistryHive::FindValue(*key, name);
  if (stored == nullptr) return ENOENT;
  value->type = stored->type;
  // The type is still reported when the data does not fit: 6 stored bytes with capacity 4 give
  // ERANGE and empty data.
  if (stored->data.size() > capacity) {
    value->data.clear();
    return ERANGE;
  }
  value->data = stored->data;
  return 0;
}

int RegistryKey::Set(const std::string& name, std::uint32_t type, const void* data, std::size_t size) {
  if (!RegistryHive::ValidValueName(name)) return EINVAL;
  std::vector<unsigned char> bytes = Bytes(data, size);
  return TheFile().Modify([&](RegistryHive& hive, bool* changed) {
    RegistryHive::Key* key = hive.FindKey(path_);
    if (key == nullptr) return ENOENT;
    const RegistryHive::Value* old = RegistryHive::FindValue(*key, name);
    *changed = old == nullptr || old->type != type || old->data != bytes;
    RegistryHive::SetValue(*key, name, type, bytes);
    return 0;
  });
}

std::uint32_t RegistryValue::Number() const {
  unsigned char first[4] = {0, 0, 0, 0};
  // Shorter data is padded with zeros and longer data cut to four bytes: stored bytes 01 02 read
  // as 0x0201.
  std::copy_n(data.begin(), std::min(data.size(), sizeof first), first);
  return GetLittleEndianU32(first);
}

int RegistryKey::SetDword(const std::string& name, std::uint32_t value) {
  unsigned char bytes[4];
  PutLittleEndianU32(value, bytes);
  return Set(name, REG_DWORD, bytes, sizeof bytes);
}

int RegistryKey::SetString(const std::string& name, const std::string& text) {
  // The text is stored without a terminating NUL.
  return Set(name, REG_SZ, text.data(), text.size());
}

int RegistryKey::DeleteValue(const std::string& name) {
  return TheFile().Modify([&](RegistryHive& hive, bool* changed) {
    RegistryHive::Key* key = hive.FindKey(path_);
    // A missing key and a missing value both give ENOENT and leave the file untouched.
    if (key == nullptr || !RegistryHive::RemoveValue(*key, name)) return ENOENT;
    *changed = true;
    return 0;
  });
}

}  // namespace platform
