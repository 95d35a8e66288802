/*
 * Writes one level-0 log line naming the routine and file, the counts of recovered and lost
 * records and lost buckets, and the backup, or "(no backup)" when it has no name.
 */
#include "server/stores/RecoveryReport.h"

#include "server/shell/ServerLog.h"

void LogRecovery(const char* routine, const std::string& fileName, const RecoveryReport& report) {
  LogMessage(0, "%s - %s needed recovery: %zu records recovered, %zu records and %zu buckets lost; the damaged file is kept as %s.",
             routine, fileName.c_str(), report.recoveredKeys, report.failedKeys, report.failedBuckets,
             report.backupName.empty() ? "(no backup)" : report.backupName.c_str());
}
