// The stores' numbers are 32-bit little-endian on disk whatever the host's
// byte order, so records written here read the same everywhere.
#pragma once

#include <cstdint>

inline void PutLittleEndian32(std::int32_t number, char* out) {
  const auto bits = static_cast<std::uint32_t>(number);
  for (int i = 0; i < 4; ++i) out[i] = static_cast<char>((bits >> (8 * i)) & 0xFFu);
}

inline std::int32_t GetLittleEndian32(const char* in) {
  std::uint32_t bits = 0;
  for (int i = 0; i < 4; ++i) bits |= static_cast<std::uint32_t>(static_cast<unsigned char>(in[i])) << (8 * i);
  return static_cast<std::int32_t>(bits);
}
