/*
 * Exercises the non-blocking socket calls over a Unix socket pair. Send stops at a full socket and
 * resumes from the returned count, Receive tells an empty socket from a closed peer, and a send to
 * a closed peer gives EPIPE without a signal. File pieces start at their offset, and loopback has
 * a reverse name. Drain reads until Receive reports a count of 0, which covers both an empty
 * socket and a closed peer.
 */
#include "platform/Socket.h"

#include <gtest/gtest.h>
#include <sys/socket.h>

#include <cerrno>

#include "platform/FileHandle.h"
#include "platform/Files.h"
#include "tests/support/TestSupport.h"

namespace {

// Two connected stream sockets, with a small send buffer on the first so
// that it fills after a few sends.
struct SocketPair {
  SocketPair() {
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) == 0) {
      near.Reset(ends[0]);
      far.Reset(ends[1]);
      // A 4096-byte send buffer makes the 1 MiB content fill the socket within a few rounds, so
      // Send must stop short more than once.
      const int small = 4096;
      ::setsockopt(near.Get(), SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    }
  }
  platform::FileHandle near{-1};
  platform::FileHandle far{-1};
};

std::string Drain(int socket) {
  std::string bytes;
  char buffer[65536];
  for (;;) {
    const platform::Transfer got = platform::Receive(socket, buffer, sizeof buffer);
    // Count 0 ends the drain whether the socket is only empty for now (a nothing-now error) or the
    // peer has closed; the error is not looked at.
    if (got.count == 0) return bytes;
    bytes.append(buffer, got.count);
  }
}

TEST(SocketTest, SendStopsWhereTheSocketIsFullAndResumesThere) {
  SocketPair pair;
  ASSERT_GE(pair.near.Get(), 0);
  std::string content;
  // i * 13 cut down to a char gives a varied byte pattern, so a piece sent twice or skipped at a
  // wrong offset would change the received bytes.
  for (int i = 0; i < 1 << 20; ++i) content.push_back(static_cast<char>(i * 13));
  std::size_t offset = 0;
  int rounds = 0;
  std::string received;
  // Each round sends what fits, then the reader empties the socket.
  while (offset < content.size()) {
    const platform::Transfer sent = platform::Send(pair.near.Get(), std::string_view(content).substr(offset));
    // Only a send that stopped short must report a nothing-now error; the last one may take
    // everything and end with error 0.
    if (offset + sent.count < content.size()) {
      EXPECT_TRUE(platform::NothingNow(sent.error)) << sent.error;
      EXPECT_LT(sent.count, content.size());
    }
    offset += sent.count;
    received += Drain(pair.far.Get());
    ++rounds;
  }
  EXPECT_GT(rounds, 1);
  EXPECT_EQ(received, content);
}

TEST(SocketTest, ReceiveTellsWaitingFromAClosedPeer) {
  SocketPair pair;
  ASSERT_GE(pair.near.Get(), 0);
  char buffer[16];
  const platform::Transfer nothing = platform::Receive(pair.far.Get(), buffer, sizeof buffer);
  EXPECT_EQ(nothing.count, 0u);
  EXPECT_TRUE(platform::NothingNow(nothing.error));
  ASSERT_EQ(platform::Send(pair.near.Get(), "abc").error, 0);
  pair.near.Reset();
  const platform::Transfer got = platform::Receive(pair.far.Get(), buffer, sizeof buffer);
  EXPECT_EQ(std::string(buffer, got.count), "abc");
  const platform::Transfer end = platform::Receive(pair.far.Get(), buffer, sizeof buffer);
  EXPECT_EQ(end.count, 0u);
  EXPECT_EQ(end.error, 0);
}

TEST(SocketTest, ASendToAClosedPeerFailsWithoutASignal) {
  SocketPair pair;
  ASSERT_GE(pair.near.Get(), 0);
  pair.far.Reset();
  EXPECT_EQ(platform::Send(pair.near.Get(), "abc").error, EPIPE);
}

TEST(SocketTest, AFilePieceStartsAtItsOffset) {
  testsupport::TempDir dir;
  const std::string path = (dir.Path() / "file").string();
  testsupport::WriteFile(path, "0123456789");
  platform::FileHandle file(platform::OpenForReading(path));
  ASSERT_GE(file.Get(), 0);
  SocketPair pair;
  ASSERT_GE(pair.near.Get(), 0);
  EXPECT_EQ(platform::SendFilePiece(pair.near.Get(), file.Get(), 3, 4).count, 4u);
  // Past the end of the file nothing is left to send.
  const platform::Transfer end = platform::SendFilePiece(pair.near.Get(), file.Get(), 10, 4);
  EXPECT_EQ(end.count, 0u);
  EXPECT_EQ(end.error, 0);
  // Closing the near end lets Drain stop at the end of the stream after the four bytes from offset
  // 3.
  pair.near.Reset();
  EXPECT_EQ(Drain(pair.far.Get()), "3456");
}

TEST(SocketTest, TheLoopbackAddressHasAName) {
  const asio::ip::tcp::endpoint loopback(asio::ip::make_address("127.0.0.1"), 80);
  const platform::HostName host = platform::ReverseLookup(loopback);
  EXPECT_EQ(host.error, 0);
  EXPECT_FALSE(host.name.empty());
}

}  // namespace
