/*
 * Client-side connections through getaddrinfo. ConnectTo tries each resolved address with a
 * blocking connect and keeps the first that succeeds. Connectable probes the addresses with
 * non-blocking connects, each bounded by the timeout. ReceiveToEnd reads until the peer closes or
 * stays silent for the idle limit. Resolver codes are kept apart from errno values, and SendAll
 * goes through SendLoop.
 */
#include "platform/ClientSocket.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <memory>
#include <vector>

#include "platform/FileHandle.h"
#include "platform/posix/SendLoop.h"

namespace platform {

namespace {

using Addresses = std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)>;

// The stream addresses of host and port; the resolver's code otherwise.
int Resolve(const std::string& host, const std::string& port, int flags, Addresses& addresses) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = flags;
  addrinfo* found = nullptr;
  const int resolved = ::getaddrinfo(host.c_str(), port.c_str(), &hints, &found);
  // Only a successful lookup hands its list to addresses, which frees it with freeaddrinfo.
  if (resolved == 0) addresses.reset(found);
  return resolved;
}

bool ConnectsWithin(const addrinfo& address, std::chrono::milliseconds timeout) {
  FileHandle socket(::socket(address.ai_family, address.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                             address.ai_protocol));
  if (socket.Get() < 0) return false;
  if (::connect(socket.Get(), address.ai_addr, address.ai_addrlen) == 0) return true;
  // EINPROGRESS means the connect goes on in the background; the socket becomes writable when it
  // finishes, whether it succeeded or not.
  if (errno != EINPROGRESS) return false;
  pollfd wait{socket.Get(), POLLOUT, 0};
  int ready;
  do {
    ready = ::poll(&wait, 1, static_cast<int>(timeout.count()));
  } while (ready < 0 && errno == EINTR);
  if (ready <= 0) return false;
  int error = 0;
  socklen_t length = sizeof error;
  // Writability alone does not mean success; SO_ERROR gives the connect's result, 0 when it
  // connected.
  return ::getsockopt(socket.Get(), SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
}

}  // namespace

Connection ConnectTo(const std::string& host, const std::string& port) {
  Connection connection;
  Addresses addresses(nullptr, &::freeaddrinfo);
  connection.resolveError = Resolve(host, port, 0, addresses);
  if (connection.resolveError != 0) return connection;
  FileHandle socket(-1);
  // The loop stops at the first connected socket; connection.error keeps the errno of the last
  // failed address, and fd ends as -1 when every address failed.
  for (const addrinfo* each = addresses.get(); each != nullptr && socket.Get() < 0; each = each->ai_next) {
    socket.Reset(::socket(each->ai_family, each->ai_socktype | SOCK_CLOEXEC, each->ai_protocol));
    if (socket.Get() < 0) {
      connection.error = errno;
    } else if (::connect(socket.Get(), each->ai_addr, each->ai_addrlen) != 0) {
      connection.error = errno;
      socket.Reset();
    }
  }
  connection.fd = socket.Release();
  return connection;
}

std::string ResolveErrorText(int code) { return ::gai_strerror(code); }

bool Connectable(const std::string& host, int port, std::chrono::milliseconds timeout) {
  Addresses addresses(nullptr, &::freeaddrinfo);
  if (Resolve(host, std::to_string(port), AI_NUMERICSERV, addresses) != 0) return false;
  for (const addrinfo* address = addresses.get(); address != nullptr; address = address->ai_next) {
    if (ConnectsWithin(*address, timeout)) return true;
  }
  return false;
}

bool SendAll(int socket, std::string_view bytes) {
  return SendLoop(socket, bytes, 0).error == 0;
}

std::string ReceiveToEnd(int socket, std::chrono::milliseconds idleLimit) {
  std::string received;
  std::vector<char> buffer(16384);
  while (true) {
    pollfd ready{socket, POLLIN, 0};
    // The idle limit applies afresh to each wait, so a peer that keeps sending can hold the loop
    // longer than the limit in total; a timeout ends it with what has arrived.
    const int polled = ::poll(&ready, 1, static_cast<int>(idleLimit.count()));
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0) break;
    const ssize_t n = ::recv(socket, buffer.data(), buffer.size(), 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    received.append(buffer.data(), static_cast<std::size_t>(n));
  }
  return received;
}

}  // namespace platform
