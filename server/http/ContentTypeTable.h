// The content type sent for a file, chosen by its name's extension.
#pragma once

#include <string_view>

// The type for the extension (dot included, any letter case), or null when
// the table has none (the caller then sends application/octet-stream).
const char* ContentTypeFor(std::string_view extension);
