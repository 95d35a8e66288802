// Small text helpers of the pages and forms the handlers write.
#pragma once

#include <string>
#include <string_view>

// A copy with the letters A to Z in lower case; every other byte unchanged
// (no locale: templates and queries are compared byte for byte).
std::string LowerAscii(std::string_view text);
