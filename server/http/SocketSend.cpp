/*
 * Pushes all of a buffer through a non-blocking socket in one of two ways. SendAllRetrying sleeps
 * and retries while the socket is full, and SendAllBlocking waits in poll until the socket is
 * writable. Both give up once no byte has gone out for stallLimit.
 */
#include "server/http/SocketSend.h"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <thread>

#include "platform/ErrorText.h"

namespace {

constexpr std::chrono::milliseconds kWouldBlockWait{200};

bool WouldBlock(int error) { return platform::WinsockErrorFromErrno(error) == platform::WSAEWOULDBLOCK; }

}  // namespace

long SendAllRetrying(int socket, const char* data, std::size_t length, std::chrono::seconds stallLimit) {
  std::size_t sent = 0;
  auto lastProgress = std::chrono::steady_clock::now();
  while (sent < length) {
    // MSG_DONTWAIT keeps each send from blocking, and MSG_NOSIGNAL turns a gone peer into an error
    // instead of SIGPIPE.
    ssize_t count = ::send(socket, data + sent, length - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (count >= 0) {
      sent += static_cast<std::size_t>(count);
      lastProgress = std::chrono::steady_clock::now();
      continue;
    }
    if (errno == EINTR) continue;
    if (!WouldBlock(errno)) return -1;
    // The stall clock restarts only on a send that returns a count, so a stallLimit of zero gives
    // up at the first would-block.
    if (std::chrono::steady_clock::now() - lastProgress >= stallLimit) return -1;
    std::this_thread::sleep_for(kWouldBlockWait);
  }
  return static_cast<long>(sent);
}

std::size_t SendAllBlocking(int socket, std::string_view data, std::chrono::seconds stallLimit) {
  std::size_t sent = 0;
  const int waitMilliseconds = static_cast<int>(std::chrono::milliseconds(stallLimit).count());
  while (sent < data.size()) {
    pollfd writable{socket, POLLOUT, 0};
    int ready = ::poll(&writable, 1, waitMilliseconds);
    if (ready < 0 && errno == EINTR) continue;
    // A poll timeout or error ends the loop, and the bytes sent so far are returned.
    if (ready <= 0) break;
    ssize_t count = ::send(socket, data.data() + sent, data.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (count < 0) {
      if (errno == EINTR || WouldBlock(errno)) continue;
      break;
    }
    sent += static_cast<std::size_t>(count);
  }
  return sent;
}
