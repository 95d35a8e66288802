/*
 * Finds a request method's code by matching its name against a fixed table, ignoring letter case.
 */
#include "server/http/HttpMethod.h"

#include <strings.h>

#include <string>

namespace {

struct MethodEntry {
  const char* name;
  int code;
};

constexpr MethodEntry kMethods[] = {
    {"GET", kMethodGet},       {"POST", kMethodPost}, {"HEAD", kMethodHead},
    {"PUT", kMethodPut},       {"DELETE", kMethodDelete}, {"LINK", kMethodLink},
    {"UNLINK", kMethodUnlink},
};

}  // namespace

int MethodCode(std::string_view name) {
  // strcasecmp stops at a NUL, so without this check "GET\0x" would match "GET".
  if (name.find('\0') != std::string_view::npos) return kMethodUnknown;
  const std::string key(name);
  for (const MethodEntry& entry : kMethods) {
    if (::strcasecmp(entry.name, key.c_str()) == 0) return entry.code;
  }
  return kMethodUnknown;
}
