// For the stores' tests: a temporary folder that is also the current
// folder while the test runs, so the server log the stores write
// ("Docuvelle Log.txt") lands in it and goes with it.
#pragma once

#include <gdbm.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "tests/support/TestSupport.h"

class StoresSandbox {
 public:
  StoresSandbox() : previous_(std::filesystem::current_path()) { std::filesystem::current_path(dir_.Path()); }
  ~StoresSandbox() { std::filesystem::current_path(previous_); }
  StoresSandbox(const StoresSandbox&) = delete;
  StoresSandbox& operator=(const StoresSandbox&) = delete;

  const std::filesystem::path& Path() const { return dir_.Path(); }
  std::string File(const std::string& name) const { return (dir_.Path() / name).string(); }

  // The log's text; empty when nothing was logged.
  std::string Log() const {
    const auto log = dir_.Path() / "Docuvelle Log.txt";
    return std::filesystem::exists(log) ? testsupport::ReadFile(log) : std::string();
  }

  // The raw value bytes stored under the key, read with gdbm itself (the
  // writer must have closed the file), or none when the key is absent.
  static std::optional<std::string> RawValue(const std::string& file, const std::string& key) {
    GDBM_FILE database = gdbm_open(file.c_str(), 0, GDBM_READER, 0, nullptr);
    if (database == nullptr) return std::nullopt;
    datum found = gdbm_fetch(database, {const_cast<char*>(key.data()), static_cast<int>(key.size())});
    std::optional<std::string> value;
    if (found.dptr != nullptr) value = std::string(found.dptr, static_cast<std::size_t>(found.dsize));
    std::free(found.dptr);
    gdbm_close(database);
    return value;
  }

  // Every record of the file, read with gdbm itself (the writer must have
  // closed the file).
  static std::map<std::string, std::string> AllRecords(const std::string& file) {
    std::map<std::string, std::string> records;
    GDBM_FILE database = gdbm_open(file.c_str(), 0, GDBM_READER, 0, nullptr);
    if (database == nullptr) return records;
    datum key = gdbm_firstkey(database);
    while (key.dptr != nullptr) {
      const std::string keyBytes(key.dptr, static_cast<std::size_t>(key.dsize));
      datum value = gdbm_fetch(database, key);
      if (value.dptr != nullptr) records[keyBytes] = std::string(value.dptr, static_cast<std::size_t>(value.dsize));
      std::free(value.dptr);
      datum next = gdbm_nextkey(database, key);
      std::free(key.dptr);
      key = next;
    }
    gdbm_close(database);
    return records;
  }

 private:
  testsupport::TempDir dir_;
  std::filesystem::path previous_;
};
