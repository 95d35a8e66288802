// Sending on a connection's socket, which is non-blocking. Neither call
// raises SIGPIPE when the peer has gone.
#pragma once

#include <chrono>
#include <cstddef>
#include <string_view>

// Sends all of data; a send that would block is retried every 200 ms.
// Returns the number of bytes sent, or -1 when a send fails, or when the
// peer has taken nothing for stallLimit (a peer that stops reading must
// not hold the server's only thread for ever).
long SendAllRetrying(int socket, const char* data, std::size_t length, std::chrono::seconds stallLimit);

// Waits until the socket can take more and sends until all of data is
// gone, giving up after stallLimit without progress. Returns the number of
// bytes sent.
std::size_t SendAllBlocking(int socket, std::string_view data, std::chrono::seconds stallLimit);
