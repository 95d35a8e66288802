/*
 * Wraps one ofstream. Every write and flush checks that it is open, so a disabled or failed log
 * does nothing.
 */
#include "server/http/AccessLog.h"

void AccessLog::Reopen(const std::string& path, bool enabled) {
  Close();
  if (!enabled) return;
  stream_.clear();
  // binary stops newline translation, and app keeps earlier lines.
  stream_.open(path, std::ios::out | std::ios::app | std::ios::binary);
}

void AccessLog::Write(const AccessRecord& record) {
  if (!stream_.is_open()) return;
  stream_ << record.Line();
}

void AccessLog::Flush() {
  if (stream_.is_open()) stream_.flush();
}

void AccessLog::Close() {
  if (stream_.is_open()) stream_.close();
}
