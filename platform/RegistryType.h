// The type codes of registry values, as the registry file stores them.
#pragma once

#include <cstdint>

namespace platform {

enum RegistryType : std::uint32_t {
  REG_NONE = 0,
  REG_SZ = 1,
  REG_EXPAND_SZ = 2,
  REG_BINARY = 3,
  REG_DWORD = 4,
};

}  // namespace platform
