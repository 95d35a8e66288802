/*
 * Turns query text into bytes in one pass: '+' becomes a blank, and '%' with two characters after
 * it becomes what HexByte reads from them. A raw or decoded NUL ends the result.
 */
#include "server/http/UrlDecode.h"

#include <cstdio>

namespace {

// Reads the two characters as sscanf's "%X" does; none when nothing converts.
bool HexByte(char first, char second, unsigned char& byte) {
  const char digits[3] = {first, second, '\0'};
  unsigned int value = 0;
  if (std::sscanf(digits, "%X", &value) != 1) return false;
  byte = static_cast<unsigned char>(value & 0xFF);
  return true;
}

}  // namespace

std::string UrlDecode(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '+') {
      result += ' ';
    } else if (c == '%' && i + 2 < text.size()) {
      unsigned char byte = 0;
      bool converted = HexByte(text[i + 1], text[i + 2], byte);
      // Both characters are skipped whether or not they converted, so "%zzok" gives "ok".
      i += 2;
      if (!converted) continue;
      if (byte == 0) break;
      result += static_cast<char>(byte);
    } else {
      if (c == '\0') break;
      result += c;
    }
  }
  return result;
}
