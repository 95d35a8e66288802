// The socket calls of the connection code. None of them waits: each moves
// what the socket has or takes now, and the caller waits for readiness on
// the message loop.
#pragma once

#include <asio.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// What one call moved: count bytes, and error, the errno value that ended
// it (0 when nothing failed).
struct Transfer {
  std::size_t count = 0;
  int error = 0;
};

// True for the errors that mean "nothing now": the socket has no bytes or
// no room yet, or the call was interrupted.
bool NothingNow(int error);

// Takes a connection waiting on the listening socket, non-blocking and
// closed on exec, and its peer's address. The descriptor, or -1 with errno
// set.
int AcceptConnection(int listener, asio::ip::tcp::endpoint& peer);

// One read of what has arrived, up to size bytes. Count 0 without an error:
// the peer has closed.
Transfer Receive(int socket, char* buffer, std::size_t size);
// Sends bytes until the socket takes no more or a send fails; a broken
// connection gives EPIPE, never a signal. Interrupted sends are repeated.
Transfer Send(int socket, std::string_view bytes);
// Sends one piece of up to count bytes of the file from offset straight
// from the disk. Count 0 without an error: the file ends before offset.
Transfer SendFilePiece(int socket, int file, std::int64_t offset, std::size_t count);

// Makes every write to a connection whose peer has gone fail with EPIPE
// instead of ending the process with a signal. False when the signal's
// handling cannot be changed.
bool IgnoreBrokenConnections();

// The host name of an address, looked up in reverse (an address without a
// name fails).
struct HostName {
  std::string name;
  int error = 0;  // the sockets library's code: 11001 no such host, 11002 try again, 11003 no recovery
};
HostName ReverseLookup(const asio::ip::tcp::endpoint& peer);

}  // namespace platform
