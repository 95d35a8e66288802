// Numbers on disk are 32-bit little-endian whatever the host's byte order,
// so the stores' records and the registry's numbers read the same
// everywhere.
#pragma once

#include <cstdint>

inline std::uint32_t GetLittleEndianU32(const void* in) {
  const auto* bytes = static_cast<const unsigned char*>(in);
  std::uint32_t bits = 0;
  for (int i = 0; i < 4; ++i) bits |= static_cast<std::uint32_t>(bytes[i]) << (8 * i);
  return bits;
}

inline void PutLittleEndianU32(std::uint32_t bits, void* out) {
  auto* bytes = static_cast<unsigned char*>(out);
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<unsigned char>((bits >> (8 * i)) & 0xFFu);
}

// The stores' ids and counts are signed.
inline std::int32_t GetLittleEndian32(const char* in) { return static_cast<std::int32_t>(GetLittleEndianU32(in)); }

inline void PutLittleEndian32(std::int32_t number, char* out) {
  PutLittleEndianU32(static_cast<std::uint32_t>(number), out);
}
