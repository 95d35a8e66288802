// The one loop that sends a run of bytes on a socket, for the server's
// non-blocking sends and the clients' blocking ones alike.
#pragma once

#include <sys/socket.h>

#include <cerrno>
#include <cstddef>
#include <string_view>

namespace platform {

struct SendLoopResult {
  std::size_t sent = 0;
  int error = 0;  // the errno of the send that stopped the loop; 0 when all went
};

// Sends until all bytes are gone or a send fails (interrupted sends are
// repeated). MSG_NOSIGNAL is always among the flags: a broken connection
// is an error, never a signal.
inline SendLoopResult SendLoop(int socket, std::string_view bytes, int flags) {
  SendLoopResult result;
  while (result.sent < bytes.size()) {
    const ssize_t count = ::send(socket, bytes.data() + result.sent, bytes.size() - result.sent, flags | MSG_NOSIGNAL);
    if (count < 0) {
      if (errno == EINTR) continue;
      result.error = errno;
      break;
    }
    result.sent += static_cast<std::size_t>(count);
  }
  return result;
}

}  // namespace platform
