#include "platform/DesktopEntry.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/Files.h"

namespace platform {

namespace {

// A string value: backslash and the control characters the format knows
// are escaped, so no value can start a line of its own.
std::string EscapedValue(const std::string& text) {
  std::string escaped;
  for (char c : text) {
    switch (c) {
      case '\\': escaped += "\\\\"; break;
      case '\n': escaped += "\\n"; break;
      case '\t': escaped += "\\t"; break;
      case '\r': escaped += "\\r"; break;
      default: escaped += c;
    }
  }
  return escaped;
}

// The program as one Exec argument: quoted when it holds a reserved
// character (a folder name with a blank is common), with '"', '`', '$' and
// '\' escaped inside the quotes; '%' is doubled so that it is no field code.
std::string QuotedProgram(const std::string& program) {
  const char* reserved = " \t\n\"'\\><~|&;$*?#()`";
  std::string text;
  bool quote = program.find_first_of(reserved) != std::string::npos;
  if (quote) text += '"';
  for (char c : program) {
    if (quote && std::strchr("\"`$\\", c) != nullptr) text += '\\';
    text += c;
    if (c == '%') text += '%';
  }
  if (quote) text += '"';
  return text;
}

}  // namespace

std::string DesktopEntryText(const DesktopEntry& entry) {
  std::string exec = QuotedProgram(entry.target);
  if (!entry.arguments.empty()) exec += " " + entry.arguments;
  std::string text = "[Desktop Entry]\nType=Application\nName=" + EscapedValue(entry.name) + "\n";
  if (!entry.comment.empty()) text += "Comment=" + EscapedValue(entry.comment) + "\n";
  text += "Exec=" + EscapedValue(exec) + "\n";
  if (!entry.workingFolder.empty()) text += "Path=" + EscapedValue(entry.workingFolder) + "\n";
  if (!entry.icon.empty()) text += "Icon=" + EscapedValue(entry.icon) + "\n";
  text += "Terminal=false\n";
  return text;
}

int WriteDesktopEntry(const std::string& path, const DesktopEntry& entry) {
  std::string text = DesktopEntryText(entry);
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return errno;
  if (int error = WriteAll(fd, text)) {
    ::close(fd);
    return error;
  }
  if (::close(fd) != 0) return errno;
  return 0;
}

}  // namespace platform
