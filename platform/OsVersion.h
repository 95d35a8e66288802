// The operating system's version family. This target counts as the NT
// family; DOCUVELLE_OS_FAMILY=9x makes it report the 95/98 family, whose
// code paths (replacement through WinInit.Ini) can then be exercised.
#pragma once

#include <optional>

namespace platform {

enum class OsFamily { kNt, k9x };

// The family, or none when the version query fails (errno tells why).
std::optional<OsFamily> QueryOsFamily();

}  // namespace platform
