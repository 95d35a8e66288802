// The registry keys the installer writes, below HKEY_LOCAL_MACHINE. Key
// names compare without regard to letter case, so the Server key is the
// same key the server opens under its own spelling.
#pragma once

#include <cstddef>

constexpr char kServerKey[] = "Software\\Tarnwick Software\\Docuvelle\\Server";
constexpr char kProductKey[] = "Software\\Tarnwick Software\\Docuvelle";
constexpr char kUninstallKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Docuvelle Server";

// Registry values are read through buffers of this size.
constexpr std::size_t kValueBufferSize = 260;
