/*
 * Reads an int the way C's atoi does, but on a string_view and without overflowing. It skips white
 * space, takes one optional sign and then reads digits up to the first other character, clamping
 * to the int range.
 */
#include "server/shell/CInteger.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace {

// Matches the C locale's white space: the space character and the control characters tab through
// carriage return.
bool IsCSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

int ParseCInteger(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && IsCSpace(text[at])) ++at;
  bool negative = false;
  // Only one sign is taken. A space after it stops the digits, so "- 4" gives 0.
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  std::int64_t value = 0;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
    // The cap at INT_MAX + 1 keeps long digit strings from overflowing the 64-bit value. It also
    // still lets a negative number reach INT_MIN exactly: "-99999999999" caps at 2147483648 and
    // negates to INT_MIN.
    value = std::min<std::int64_t>(value * 10 + (text[at] - '0'), std::int64_t{INT_MAX} + 1);
  }
  if (negative) return static_cast<int>(std::max<std::int64_t>(-value, INT_MIN));
  // The positive side is held at INT_MAX, e.g. "99999999999" gives INT_MAX.
  return static_cast<int>(std::min<std::int64_t>(value, INT_MAX));
}
