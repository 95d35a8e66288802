// The server log "Docuvelle Log.txt" in the current folder: one
// time-stamped line per call, from both threads. Levels: 0 failure,
// 1 lesser problem or trace, 2 notice, 3 conversion report.
#pragma once

#include <optional>
#include <string>

void LogMessage(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The whole file, or none when it cannot be read or is empty. The returned
// string's c_str() is the NUL-terminated buffer; its size() the file size.
std::optional<std::string> ReadWholeFile(const std::string& path);

// The log line's time text for a broken-down local time:
// day/month/years-since-1900-hour:minute:second.
std::string LogTimeText(const struct tm& local);
