// Reading the installer's values back the way the Parts read them: a text
// up to its first NUL, a number from the first four bytes of the data
// whatever the value's type; each through a buffer of kValueBufferSize.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/Registry.h"

std::optional<std::string> QueryText(const platform::RegistryKey& key, const char* name);
std::optional<std::uint32_t> QueryNumber(const platform::RegistryKey& key, const char* name);
