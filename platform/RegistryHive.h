// The contents of the registry file in memory: the keys below
// HKEY_LOCAL_MACHINE with their values, read from and written back to the
// registry export format.
//
// Key and value names compare without regard to (ASCII) letter case and
// keep the case in which they were first written. A key's ancestors always
// exist: a file that names only "A\B\C" holds "A" and "A\B" too, as an
// import of that file into a registry would.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

class RegistryHive {
 public:
  struct Value {
    std::string name;  // empty: the key's default value, "@" in the file
    std::uint32_t type = 0;
    std::vector<unsigned char> data;
  };
  struct Key {
    std::string path;  // components joined by backslashes
    std::vector<Value> values;
  };

  // Replaces the contents with the parsed text: 0, or EINVAL when the text
  // is not a registry file this class can read back without loss.
  int Parse(const std::string& text);
  std::string Serialize() const;

  // A key path is valid when it has no empty component and no line break.
  static bool ValidKeyPath(const std::string& path);
  static bool ValidValueName(const std::string& name);

  Key* FindKey(const std::string& path);
  const Key* FindKey(const std::string& path) const;
  // Adds the key and its missing ancestors; true when the key itself was new.
  bool AddKey(const std::string& path);
  bool HasSubkeys(const std::string& path) const;
  void RemoveKey(const std::string& path);

  static Value* FindValue(Key& key, const std::string& name);
  static const Value* FindValue(const Key& key, const std::string& name);
  // Sets the value, keeping the case of an existing name.
  static void SetValue(Key& key, const std::string& name, std::uint32_t type,
                       std::vector<unsigned char> data);
  // False when there is no such value.
  static bool RemoveValue(Key& key, const std::string& name);

 private:
  bool ParseLine(const std::string& line, Key** current);
  bool ParseValueLine(const std::string& line, Key& key);

  std::vector<Key> keys_;
};

}  // namespace platform
