/*
 * Answers NT unless DOCUVELLE_OS_FAMILY is exactly "9x"; uname only decides whether any family is
 * reported, and its result is unused.
 */
#include "platform/OsVersion.h"

#include <sys/utsname.h>

#include <cstdlib>
#include <cstring>

namespace platform {

std::optional<OsFamily> QueryOsFamily() {
  utsname name{};
  if (::uname(&name) != 0) return std::nullopt;
  const char* family = std::getenv("DOCUVELLE_OS_FAMILY");
  if (family != nullptr && std::strcmp(family, "9x") == 0) return OsFamily::k9x;
  return OsFamily::kNt;
}

}  // namespace platform
