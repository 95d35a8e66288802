/*
 * Reads values through a kValueBufferSize buffer: a text is cut at its first NUL, or kept whole
 * when it has none; a number comes from the value's Number().
 */
#include "setup/RegistryText.h"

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
  return value.Number();
}
