/*
 * Thin POSIX wrappers for the network layer: accepting connections, receiving and sending without
 * blocking, copying file pieces to a socket with sendfile, and reverse name lookup. Failures come
 * back as errno values, or for lookups as the codes LookupErrorCode picks, never as exceptions.
 */
#include "platform/Socket.h"

#include <netdb.h>
#include <signal.h>
#include <sys/sendfile.h>
#include <sys/socket.h>

#include <cerrno>

#include "platform/posix/SendLoop.h"

namespace platform {

namespace {

// The sockets library's code for a failed reverse lookup.
int LookupErrorCode(int result) {
  switch (result) {
    case EAI_NONAME: return 11001;  // host not found
    case EAI_AGAIN: return 11002;   // try again
    default: return 11003;          // no recovery
  }
}

}  // namespace

bool NothingNow(int error) { return error == EAGAIN || error == EWOULDBLOCK || error == EINTR; }

int AcceptConnection(int listener, asio::ip::tcp::endpoint& peer) {
  // The endpoint's storage size goes in, and accept4 writes back the address's real length for
  // resize. On failure -1 comes back and the peer is left untouched.
  socklen_t length = static_cast<socklen_t>(peer.capacity());
  const int fd = ::accept4(listener, peer.data(), &length, SOCK_CLOEXEC | SOCK_NONBLOCK);
  if (fd >= 0) peer.resize(length);
  return fd;
}

Transfer Receive(int socket, char* buffer, std::size_t size) {
  const ssize_t count = ::recv(socket, buffer, size, MSG_DONTWAIT);
  if (count < 0) return {0, errno};
  return {static_cast<std::size_t>(count), 0};
}

Transfer Send(int socket, std::string_view bytes) {
  const SendLoopResult result = SendLoop(socket, bytes, MSG_DONTWAIT);
  return {result.sent, result.error};
}

Transfer SendFilePiece(int socket, int file, std::int64_t offset, std::size_t count) {
  off_t position = static_cast<off_t>(offset);
  ssize_t sent;
  do {
    sent = ::sendfile(socket, file, &position, count);
  } while (sent < 0 && errno == EINTR);
  if (sent < 0) return {0, errno};
  return {static_cast<std::size_t>(sent), 0};
}

// With SIGPIPE ignored, writing to a peer that has closed fails with EPIPE instead of ending the
// process.
bool IgnoreBrokenConnections() { return ::signal(SIGPIPE, SIG_IGN) != SIG_ERR; }

HostName ReverseLookup(const asio::ip::tcp::endpoint& peer) {
  char name[NI_MAXHOST];
  // NI_NAMEREQD makes a peer without a name fail, rather than giving its numeric address as the
  // name.
  const int result =
      ::getnameinfo(peer.data(), static_cast<socklen_t>(peer.size()), name, sizeof name, nullptr, 0, NI_NAMEREQD);
  if (result != 0) return {std::string(), LookupErrorCode(result)};
  return {name, 0};
}

}  // namespace platform
