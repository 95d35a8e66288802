// Turns an error code into a message: the operating system's text for
// codes up to 10000, the Windows Sockets name for the socket codes above.
#pragma once

#include <string>

std::string FormatErrorText(long code);
