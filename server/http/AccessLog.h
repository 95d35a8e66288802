// The access log file: one line per answered request, buffered, flushed
// by the connection sweep and at close.
#pragma once

#include <fstream>
#include <string>

#include "server/http/AccessRecord.h"

class AccessLog {
 public:
  // Closes the file if open; then, when enabled, opens path for appending
  // (created when missing). A file that cannot be opened stays closed.
  void Reopen(const std::string& path, bool enabled);
  void Write(const AccessRecord& record);  // only while open
  void Flush();
  void Close();
  bool IsOpen() const { return stream_.is_open(); }

 private:
  std::ofstream stream_;
};
