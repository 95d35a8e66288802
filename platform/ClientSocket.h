// The client side of a TCP connection, for the programs that talk to the
// server: blocking calls, with a time limit where a stalled server could
// otherwise hold the caller.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

struct Connection {
  int fd = -1;           // the connected socket (the caller closes it); -1 when none
  int resolveError = 0;  // the resolver's code when the name did not resolve
  int error = 0;         // else the errno of the last address that refused
};

// Resolves host and port and connects to the first of its addresses that
// takes the connection.
Connection ConnectTo(const std::string& host, const std::string& port);
// The resolver's text for a resolveError.
std::string ResolveErrorText(int code);

// Whether one of the addresses of host takes a connection on port within
// timeout each; the connection is closed again at once.
bool Connectable(const std::string& host, int port, std::chrono::milliseconds timeout);

// Sends all bytes, waiting while the socket is full; false, with errno set,
// when a send fails. A broken connection gives EPIPE, never a signal.
bool SendAll(int socket, std::string_view bytes);
// Everything the peer sends until it closes the connection, a receive
// fails, or nothing arrives for idleLimit (errno then tells which).
std::string ReceiveToEnd(int socket, std::chrono::milliseconds idleLimit);

}  // namespace platform
