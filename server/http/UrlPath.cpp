/*
 * Splits a request target at its first '?' and turns the path part into a file path, decoding each
 * strict two-hex-digit escape exactly once. It also re-encodes paths for links through the
 * platform's percent encoding. Unlike UrlDecode, '+' is kept, and a malformed escape, a NUL or an
 * encoded slash refuses the whole path.
 */
#include "server/http/UrlPath.h"

#include "platform/PercentEncoding.h"

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<std::string> DecodedPath(std::string_view target) {
  const std::string_view path = target.substr(0, target.find('?'));
  std::string decoded;
  decoded.reserve(path.size());
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (path[i] != '%') {
      if (path[i] == '\0') return std::nullopt;
      decoded += path[i];
      continue;
    }
    // The escape needs two characters after the '%'. For "/a%4", i is 2 and i + 2 equals the size
    // 4, so the path is refused.
    if (i + 2 >= path.size()) return std::nullopt;
    const int high = HexValue(path[i + 1]);
    const int low = HexValue(path[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    const char byte = static_cast<char>(high * 16 + low);
    if (byte == '/' || byte == '\0') return std::nullopt;
    decoded += byte;
    i += 2;
  }
  return decoded;
}

std::string_view QueryPart(std::string_view target) {
  const std::size_t question = target.find('?');
  return question == std::string_view::npos ? std::string_view() : target.substr(question);
}

std::string EncodedPath(std::string_view path) { return platform::PercentEncodedPath(path); }
