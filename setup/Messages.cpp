/*
 * Formats the installer's messages into fixed buffers, shows them on the active terminal, and adds
 * the system's error text and, for registry failures, the registry file's own problem; trace
 * writes nothing unless the environment names a file, and leaves errno as it found it so that
 * callers reading errno afterwards still see their own error.
 */
#include "setup/Messages.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>

#include "platform/ErrorText.h"
#include "platform/Registry.h"
#include "platform/Terminal.h"

namespace {

// Message texts are formatted into a buffer of this size; longer ones are
// cut, leaving 1999 characters.
constexpr std::size_t kMessageBufferSize = 2000;

}  // namespace

void showMessage(const char* format, ...) {
  char text[kMessageBufferSize];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);
  platform::Terminal::Active().Message(text);
}

std::string systemErrorText(int code) {
  if (code <= 0) code = errno;
  std::optional<std::string> text = platform::SystemMessageText(code);
  return text ? *text : std::string("Error string not found");
}

void reportSystemError(const char* text, int code) {
  // trace keeps errno, so with a code of 0 the second systemErrorText call below still reads the
  // same error as this one.
  trace(0, "Error: %s. System Message: %s", text, systemErrorText(code).c_str());
  showMessage("%s. %s", text, systemErrorText(code).c_str());
}

void reportRegistryError(const char* text, int code) {
  reportSystemError(text, code);
  if (code == ENOENT) return;  // a missing key or value: the file read well
  if (std::optional<std::string> problem = platform::RegistryFileProblem()) {
    trace(0, "Error reading configuration file %s", problem->c_str());
    showMessage("Error reading configuration file %s", problem->c_str());
  }
}

bool IsPermissionError(int error) { return error == EACCES || error == EPERM || error == EROFS; }

void trace(int level, const char* format, ...) {
  // Saved before getenv, fopen and the rest can change it, and restored at the end.
  int savedErrno = errno;
  const char* file = std::getenv("DOCUVELLE_SETUP_TRACE");
  if (file == nullptr || file[0] == '\0') return;

  char text[kMessageBufferSize];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);

  std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  char stamp[64];
  // tm_year counts from 1900, so the third field is the year less 1900, which is three digits from
  // 2000 on.
  std::snprintf(stamp, sizeof stamp, "%.02d/%.02d/%.02d-%.02d:%.02d:%.02d", local.tm_mday, local.tm_mon + 1,
                local.tm_year, local.tm_hour, local.tm_min, local.tm_sec);

  if (std::FILE* out = std::fopen(file, "a")) {
    std::string line = text;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    std::fprintf(out, "%s %d %s\n", stamp, level, line.c_str());
    std::fclose(out);
  }
  errno = savedErrno;
}
