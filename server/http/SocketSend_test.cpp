/*
 * Tests both send calls on a connected Unix socket pair: a full send, a peer that has closed its
 * end, and a peer that never reads.
 */
#include "server/http/SocketSend.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace {

// A connected pair of stream sockets, closed at the end of the test.
struct SocketPair {
  SocketPair() { ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, ends); }
  ~SocketPair() {
    for (int end : ends) {
      if (end >= 0) ::close(end);
    }
  }
  int ends[2] = {-1, -1};
};

std::string ReadSome(int socket, std::size_t size) {
  std::string text(size, '\0');
  ssize_t count = ::recv(socket, text.data(), size, 0);
  // A failed recv gives an empty string rather than a negative size.
  text.resize(count > 0 ? static_cast<std::size_t>(count) : 0);
  return text;
}

}  // namespace

TEST(SocketSendTest, SendsEverything) {
  SocketPair pair;
  EXPECT_EQ(SendAllRetrying(pair.ends[0], "hello", 5, std::chrono::seconds(600)), 5);
  EXPECT_EQ(SendAllBlocking(pair.ends[0], " world", std::chrono::seconds(600)), 6u);
  EXPECT_EQ(ReadSome(pair.ends[1], 64), "hello world");
}

TEST(SocketSendTest, PeerGoneIsAFailureWithoutSigpipe) {
  SocketPair pair;
  ::close(pair.ends[1]);
  pair.ends[1] = -1;
  EXPECT_EQ(SendAllRetrying(pair.ends[0], "x", 1, std::chrono::seconds(600)), -1);
  // SendAllBlocking has no -1, so the failure shows as zero bytes sent.
  EXPECT_EQ(SendAllBlocking(pair.ends[0], "x", std::chrono::seconds(600)), 0u);
}

TEST(SocketSendTest, PeerThatStopsReadingIsGivenUpAfterTheStallLimit) {
  SocketPair pair;
  // More than any socket buffer holds; the peer never reads.
  const std::string data(64 * 1024 * 1024, 'x');
  // A stall limit of zero makes both calls give up once the socket buffer is full. The second call
  // meets the buffer the first one left full.
  EXPECT_EQ(SendAllRetrying(pair.ends[0], data.data(), data.size(), std::chrono::seconds(0)), -1);
  EXPECT_LT(SendAllBlocking(pair.ends[0], data, std::chrono::seconds(0)), data.size());
}
