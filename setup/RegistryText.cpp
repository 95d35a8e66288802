#include "setup/RegistryText.h"

#include <algorithm>
#include <cstring>

#include "setup/RegistryKeys.h"

std::optional<std::string> QueryText(const platform::RegistryKey& key, const char* name) {
  platform::RegistryValue value;
  if (key.Query(name, kValueBufferSize, &value) != 0) return std::nullopt;
  std::string text(value.data.begin(), value.data.end());
  return text.substr(0, text.find('\0'));
}

std::optional<std::uint32_t> QueryNumber(const platform::RegistryKey& key, const char* name) {
  platform::RegistryValue value;
  if (key.Query(name, kValueBufferSize, &value) != 0) return std::nullopt;
  unsigned char bytes[4] = {0, 0, 0, 0};
  std::memcpy(bytes, value.data.data(), std::min<std::size_t>(value.data.size(), sizeof bytes));
  return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
         static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}
