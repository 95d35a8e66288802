// The path of a request target as a file path, and back: percent escapes
// decoded once, and encoded again for the links of a listing.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The target's path (the text before any "?"), each "%" with two
// hexadecimal digits turned into its byte ("+" stays as it is). None when
// a decoded byte would be a slash or a NUL (a name cannot hold them, and
// an encoded slash must not add a folder level) or an escape is malformed.
std::optional<std::string> DecodedPath(std::string_view target);

// The query of the target: from its "?" on, "?" included; empty without.
std::string_view QueryPart(std::string_view target);

// A path with every byte outside the unreserved characters and "/"
// written as "%XX", so that a link to it opens exactly that file.
std::string EncodedPath(std::string_view path);
