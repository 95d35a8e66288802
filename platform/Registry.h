// HKEY_LOCAL_MACHINE as one text file in the registry export format
// ("Windows Registry Editor Version 5.00", a [HKEY_LOCAL_MACHINE\...] line
// per key, "Name"="text", "Name"=dword:0000abcd, "Name"=hex(N):..).
//
// The file is $DOCUVELLE_REGISTRY, else /etc/docuvelle/registry.reg. Key and
// value names compare without regard to case and keep the case they were
// first written in. Values keep their type and exact bytes (a text all but
// its terminating NUL, see below). Every call re-reads the file under a
// shared lock; a change takes the exclusive lock and replaces the file
// atomically (temporary file, fsync, rename, fsync of the folder), so the
// server and the installer never lose each other's writes and a crash
// never leaves a half-written registry.
//
// Results are errno values: 0 on success, ENOENT for a missing key or
// value, ERANGE when a value does not fit the caller's buffer (the caller
// may ask again with a larger one), ENOTEMPTY for a key that still has subkeys,
// EINVAL for a name the file cannot hold (an empty path component, a line
// break) or a registry file that cannot be parsed, or the error of the
// failed file operation.
//
// A text value is written as "text" when it is printable (see
// RegistryHive) and reads back with a terminating NUL, whether it was
// written with one or without.
//
// A missing file is an empty registry; its folder is created by the first
// change. A key exists when the file names it or one of its subkeys.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/RegistryType.h"

namespace platform {

struct RegistryValue {
  std::uint32_t type = REG_NONE;
  std::vector<unsigned char> data;

  // The value's first four bytes as a little-endian number, whatever its
  // type; a shorter value counts as padded with zero bytes.
  std::uint32_t Number() const;
};

// An open key below HKEY_LOCAL_MACHINE. Keys are named by their path with
// backslashes, e.g. "SOFTWARE\\Tarnwick Software\\Docuvelle\\Server".
class RegistryKey {
 public:
  // Opens an existing key: ENOENT when it does not exist.
  static int Open(const std::string& path, RegistryKey* key);
  // Opens the key, creating it and its missing parents; *created tells
  // whether this call created the key itself.
  static int Create(const std::string& path, RegistryKey* key, bool* created);
  // Deletes a key without subkeys: ENOENT when missing, ENOTEMPTY with subkeys.
  static int DeleteKey(const std::string& path);

  // Reads a value. capacity is the caller's buffer size in bytes: a value
  // larger than that gives ERANGE, its type and no data.
  int Query(const std::string& name, std::size_t capacity, RegistryValue* value) const;
  int Set(const std::string& name, std::uint32_t type, const void* data, std::size_t size);
  int SetDword(const std::string& name, std::uint32_t value);
  int SetString(const std::string& name, const std::string& text);  // no terminating NUL
  int DeleteValue(const std::string& name);

  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// The registry file in use.
std::string RegistryFilePath();

// What keeps the registry file from being read, for a message that names
// the file: "<path>, line <n>: <what is wrong there>" for a file that
// cannot be parsed, "<path>: <the system's text>" for one that cannot be
// read at all. None when it reads (a missing file reads as empty).
std::optional<std::string> RegistryFileProblem();

}  // namespace platform
