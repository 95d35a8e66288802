// Checks at start-up of what the settings name but reading them cannot
// tell: whether the port is one a socket can listen on and whether the
// folders are there. Each problem is logged (level 0) and shown in a
// message box, naming the setting to correct, so that an administrator
// sees all of them at once, in the log and on standard error.
#pragma once

#include "server/shell/ServerSettings.h"

// A TCP port is 1 to 65535; a larger number would be cut to 16 bits and
// the server would listen on a port nobody asked for.
bool CheckPort(int port, bool fromCommandLine);

// The main folder and its web folder must be readable folders, the data
// folder a writable one.
bool CheckFolders(const ServerSettings& settings);
