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

  // Why a text could not be parsed: its line (counted from 1, as an
  // editor shows it) and what is wrong there.
  struct ParseError {
    int line = 0;
    std::string reason;
  };

  // Replaces the contents with the parsed text: 0, or EINVAL when the text
  // is not a registry file this class can read back without loss (then
  // LastParseError says where and why).
  int Parse(const std::string& text);
  const ParseError& LastParseError() const { return parseError_; }

  // A text value (REG_SZ) whose bytes, less one terminating NUL, are
  // printable UTF-8 is written as "text", so that it can be read and edited;
  // any other value as dword: or hex(N): bytes.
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
  // Each gives null when the line was taken, else what is wrong with it.
  const char* ParseLine(const std::string& line, Key** current);
  const char* ParseValueLine(const std::string& line, Key& key);
  // Empties the hive and records the error; EINVAL.
  int Fail(int line, const char* reason);

  std::vector<Key> keys_;
  ParseError parseError_;
};

}  // namespace platform
