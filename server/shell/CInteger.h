// Numbers typed by people or written into documents, read the way C's atoi
// reads them: leading white space skipped, an optional sign, then the
// digits up to the first other character (no digits give 0). A number
// beyond the int range is held at its limit instead of overflowing.
#pragma once

#include <string_view>

int ParseCInteger(std::string_view text);
