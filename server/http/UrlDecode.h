// Decoding of query text: "+" is a blank and "%" with two hexadecimal
// characters is the byte they give.
#pragma once

#include <string>
#include <string_view>

// Both characters after a "%" are consumed. A "%" with fewer than two
// characters after it is kept as it is; two characters that give no
// number add nothing. A decoded NUL ends the text, as it ends a C string.
std::string UrlDecode(std::string_view text);
