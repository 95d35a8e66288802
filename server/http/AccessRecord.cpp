/*
 * Formats one log line: host, ident, authuser, local time in brackets, then the quoted request,
 * escaped and capped at kMaxRequestField, then status and byte count.
 */
#include "server/http/AccessRecord.h"

#include <algorithm>

namespace {

// Printable ASCII other than quote and backslash is copied; every other byte becomes \xHH, which
// counts as 4. When the next piece would pass the limit, "..." ends the text. With limit 5 and
// "ab\ncd", a and b make 2, then \x0A would make 6, so the result is "ab...".
void AppendEscaped(std::string& line, const std::string& text, std::size_t limit) {
  static const char kHex[] = "0123456789ABCDEF";
  std::size_t written = 0;
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    const bool plain = byte >= 0x20 && byte <= 0x7E && c != '"' && c != '\\';
    if (written + (plain ? 1 : 4) > limit) {
      line += "...";
      return;
    }
    if (plain) {
      line += c;
      ++written;
    } else {
      line += "\\x";
      line += kHex[byte >> 4];
      line += kHex[byte & 0x0F];
      written += 4;
    }
  }
}

}  // namespace

std::string AccessRecord::Line() const {
  struct tm local {};
  localtime_r(&time, &local);
  char timeText[64];
  std::strftime(timeText, sizeof timeText, "%d/%b/%Y %H:%M:%S", &local);
  std::string line;
  // This reserve is only an estimate; escapes can make the line longer.
  line.reserve(host.size() + std::min(request.size(), kMaxRequestField) + 64);
  line += host;
  line += ' ';
  line += ident;
  line += ' ';
  line += authuser;
  line += " [";
  line += timeText;
  line += "] \"";
  AppendEscaped(line, request, kMaxRequestField);
  line += "\" ";
  line += std::to_string(status);
  line += ' ';
  line += std::to_string(bytes);
  line += '\n';
  return line;
}
