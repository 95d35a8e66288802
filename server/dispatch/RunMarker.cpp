/*
 * Keeps a marker file at "<data folder>/server.running". Present tests it with stat, Place writes
 * the process id through ReplaceFile, and Remove unlinks it without checking the result.
 */
#include "server/dispatch/RunMarker.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "platform/DurableFile.h"
#include "server/shell/ServerLog.h"

RunMarker::RunMarker(const std::string& dataFolder) : path_(dataFolder + "/server.running") {}

bool RunMarker::Present() const {
  struct stat status {};
  // Any stat failure, not only a missing file, counts as no marker.
  return ::stat(path_.c_str(), &status) == 0;
}

bool RunMarker::Place() {
  const int error = platform::ReplaceFile(path_, std::to_string(::getpid()), true);
  if (error == 0) return true;
  LogMessage(0, "RunMarker::Place() - %s cannot be written: %s", path_.c_str(), std::strerror(error));
  return false;
}

void RunMarker::Remove() { ::unlink(path_.c_str()); }
