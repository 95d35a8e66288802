#include "server/shell/ServerLog.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <mutex>

#include "platform/Files.h"

namespace {

constexpr const char* kLogFileName = "Docuvelle Log.txt";
constexpr int kMessageBufferSize = 2000;
constexpr int kMessagePrecision = 1975;

// The log lock exists before anything can log (a function-local static is
// built on first use, and lives until the process ends).
std::mutex& LogLock() {
  static std::mutex lock;
  return lock;
}

}  // namespace

std::string LogTimeText(const struct tm& local) {
  char text[64];
  std::snprintf(text, sizeof text, "%.02d/%.02d/%.02d-%.02d:%.02d:%.02d", local.tm_mday,
                local.tm_mon + 1, local.tm_year, local.tm_hour, local.tm_min, local.tm_sec);
  return text;
}

void LogMessage(int level, const char* format, ...) {
  char message[kMessageBufferSize];
  va_list args;
  va_start(args, format);
  std::vsnprintf(message, sizeof message, format, args);
  va_end(args);

  std::time_t now = std::time(nullptr);
  struct tm local {};
  localtime_r(&now, &local);
  const std::string timeText = LogTimeText(local);

  std::lock_guard<std::mutex> guard(LogLock());
  // Opened and closed for every line, so the log can be read, moved or
  // deleted while the server runs.
  std::FILE* file = std::fopen(kLogFileName, "a");
  if (file == nullptr) return;
  std::fprintf(file, "%s,%d, %.*s\n", timeText.c_str(), level, kMessagePrecision, message);
  std::fclose(file);
}

std::optional<std::string> ReadWholeFile(const std::string& path) {
  platform::FileStatus status;
  if (platform::StatusOf(path, status) != 0) return std::nullopt;
  std::string buffer(static_cast<std::size_t>(status.size), '\0');
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return std::nullopt;
  // One read of one item of the whole size: an empty file delivers no item.
  if (std::fread(buffer.data(), buffer.size(), 1, file) != 1) {
    if (std::fclose(file) != 0) LogMessage(1, "Error closing file after read %s.", path.c_str());
    return std::nullopt;
  }
  if (std::fclose(file) != 0) LogMessage(1, "Error closing file after sizing %s.", path.c_str());
  return buffer;
}
