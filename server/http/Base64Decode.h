// Decoding of Basic credentials: the standard Base64 alphabet with "="
// as filler at the end.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The credentials buffer of a request holds this many bytes, NUL included.
constexpr std::size_t kCredentialsCapacity = 200;

// The decoded bytes, or none when the token is not Base64 (a character
// outside the alphabet, filler before the end, a length that is not a
// multiple of four) or when the result and its NUL do not fit capacity.
std::optional<std::string> Base64Decode(std::string_view token,
                                        std::size_t capacity = kCredentialsCapacity);
