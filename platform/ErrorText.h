// Error codes and their texts. A platform call's "system error" is its errno
// value; socket calls report Windows Sockets codes mapped from errno.
#pragma once

#include <optional>
#include <string>

namespace platform {

// The system's message text for an error code: strerrordesc_np plus "\n"
// (the texts end in a line break), or none when the code has no text.
std::optional<std::string> SystemMessageText(int code);

// The same text without the line break, to go inside a sentence; "error"
// and the number for a code without a text.
std::string SystemErrorPhrase(int code);

// The Windows Sockets code (100xx) for an errno value of a socket call;
// an errno value with no socket code of its own is returned unchanged.
int WinsockErrorFromErrno(int error);

constexpr int WSAEWOULDBLOCK = 10035;
constexpr int WSAEADDRINUSE = 10048;
constexpr int WSAECONNRESET = 10054;

}  // namespace platform
