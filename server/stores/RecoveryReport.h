// What gdbm's recovery did to a damaged database file.
#pragma once

#include <cstddef>
#include <string>

struct RecoveryReport {
  bool recovered = false;      // the file was rebuilt from what was readable
  std::string backupName;      // the damaged file, kept beside the new one
  std::size_t recoveredKeys = 0;
  std::size_t failedKeys = 0;
  std::size_t failedBuckets = 0;
};

// Logs (level 0) that the owner's file was recovered, naming the backup.
void LogRecovery(const char* routine, const std::string& fileName, const RecoveryReport& report);
