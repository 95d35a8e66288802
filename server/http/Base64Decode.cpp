/*
 * Decodes a Base64 token four characters at a time into three bytes each, after checking the
 * length and the capacity first; trailing "=" filler decodes as zero bits and its bytes are cut
 * off at the end.
 */
#include "server/http/Base64Decode.h"

namespace {

int SextetOf(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// Counts at most two "=" at the end; any other "=" is later refused as outside the alphabet.
std::size_t FillerCount(std::string_view token) {
  std::size_t count = 0;
  while (count < 2 && count < token.size() && token[token.size() - 1 - count] == '=') ++count;
  return count;
}

}  // namespace

std::optional<std::string> Base64Decode(std::string_view token, std::size_t capacity) {
  if (token.size() % 4 != 0) return std::nullopt;
  const std::size_t filler = FillerCount(token);
  // Each group gives three bytes, less one per filler: 12 characters with one "=" give 9 - 1 = 8.
  const std::size_t decodedLength = token.size() / 4 * 3 - filler;
  // The extra byte is the NUL the credentials buffer needs.
  if (decodedLength + 1 > capacity) return std::nullopt;

  std::string decoded;
  decoded.reserve(decodedLength + 3);
  for (std::size_t group = 0; group < token.size(); group += 4) {
    unsigned int bits = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      std::size_t position = group + k;
      // Filler positions count as zero; an "=" earlier in the token gets -1 and fails.
      int sextet = position >= token.size() - filler ? 0 : SextetOf(token[position]);
      if (sextet < 0) return std::nullopt;
      bits = (bits << 6) | static_cast<unsigned int>(sextet);
    }
    decoded += static_cast<char>((bits >> 16) & 0xFF);
    decoded += static_cast<char>((bits >> 8) & 0xFF);
    decoded += static_cast<char>(bits & 0xFF);
  }
  decoded.resize(decodedLength);
  return decoded;
}
