/*
 * Tests the blocking client calls against a loopback listener each test owns: a request with a
 * long answer carried whole, an idle limit that ends a read from a peer that never answers, and a
 * listening port told apart from a closed one.
 */
#include "platform/ClientSocket.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>
#include <thread>

#include "platform/FileHandle.h"

namespace {

// A loopback listener on a port of the system's choosing.
struct Listener {
  // Binding to port 0 lets the system pick a free port, which getsockname reads back. On any
  // failure the socket is reset and port stays 0, which every test checks before going on.
  Listener() : socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(socket.Get(), reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(socket.Get(), 4) != 0 ||
        ::getsockname(socket.Get(), reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      socket.Reset();
      return;
    }
    port = ntohs(address.sin_port);
  }
  platform::FileHandle socket;
  int port = 0;
};

TEST(ClientSocketTest, ARequestAndTheWholeAnswer) {
  Listener listener;
  ASSERT_NE(listener.port, 0);
  const std::string answer(300000, 'a');
  std::thread server([&] {
    platform::FileHandle peer(::accept(listener.socket.Get(), nullptr, nullptr));
    char request[4];
    ::recv(peer.Get(), request, sizeof request, MSG_WAITALL);
    platform::SendAll(peer.Get(), std::string(request, sizeof request) + answer);
  });
  const platform::Connection connection = platform::ConnectTo("127.0.0.1", std::to_string(listener.port));
  platform::FileHandle socket(connection.fd);
  ASSERT_GE(socket.Get(), 0) << connection.error;
  EXPECT_TRUE(platform::SendAll(socket.Get(), "ping"));
  // ReceiveToEnd returns only once the server closes peer as its thread ends, which is why the
  // whole echo plus answer is expected.
  EXPECT_EQ(platform::ReceiveToEnd(socket.Get(), std::chrono::seconds(30)), "ping" + answer);
  server.join();
}

TEST(ClientSocketTest, ASilentPeerIsLeftAfterTheIdleLimit) {
  Listener listener;
  ASSERT_NE(listener.port, 0);
  // The connection waits in the backlog: nobody ever answers.
  const platform::Connection connection = platform::ConnectTo("127.0.0.1", std::to_string(listener.port));
  platform::FileHandle socket(connection.fd);
  ASSERT_GE(socket.Get(), 0);
  EXPECT_EQ(platform::ReceiveToEnd(socket.Get(), std::chrono::milliseconds(50)), "");
}

TEST(ClientSocketTest, ConnectableOnlyWhereSomethingListens) {
  int closedPort = 0;
  {
    Listener gone;
    // The listener closes at the end of this block, leaving a port where nothing listens any more.
    closedPort = gone.port;
  }
  Listener listener;
  ASSERT_NE(listener.port, 0);
  EXPECT_TRUE(platform::Connectable("127.0.0.1", listener.port, std::chrono::seconds(5)));
  EXPECT_FALSE(platform::Connectable("127.0.0.1", closedPort, std::chrono::seconds(5)));
  const platform::Connection refused = platform::ConnectTo("127.0.0.1", std::to_string(closedPort));
  EXPECT_LT(refused.fd, 0);
  // A refusal shows as a negative fd with the errno in error, not as a resolveError.
  EXPECT_EQ(refused.error, ECONNREFUSED);
}

}  // namespace
