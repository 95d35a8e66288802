// URL percent-encoding, for the links the server writes and the trash's
// record of where a file was.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The path with every byte but the unreserved characters (letters,
// digits, "-", ".", "_", "~") and "/" written as %XX with capital hex
// digits.
inline std::string PercentEncodedPath(std::string_view path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  encoded.reserve(path.size());
  for (const char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    const bool unreserved = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                            c == '-' || c == '.' || c == '_' || c == '~';
    if (unreserved || c == '/') {
      encoded += c;
    } else {
      encoded += '%';
      encoded += kHex[byte >> 4];
      encoded += kHex[byte & 0x0F];
    }
  }
  return encoded;
}

}  // namespace platform
