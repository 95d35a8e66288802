// The messages the server's parts post to its main window.
#pragma once

#include "platform/MessageLoop.h"

constexpr unsigned kMsgBusy = platform::WM_USER;                // a client starts a request
constexpr unsigned kMsgKillSocket = platform::WM_USER + 1;      // lParam: the client
constexpr unsigned kMsgTrayNotify = platform::WM_USER + 2;      // lParam: the mouse message
constexpr unsigned kMsgReopenAccessLog = platform::WM_USER + 3;  // the log files were rotated
