#include "server/http/CListen.h"

#include "platform/ErrorText.h"
#include "platform/MessageLoop.h"
#include "server/http/CWebDoc.h"

namespace {

int SocketError(const asio::error_code& error) { return platform::WinsockErrorFromErrno(error.value()); }

// Connections accepted per readiness notification at most: the others
// wait until the connections already accepted have had their turn.
constexpr int kAcceptBatch = 32;

}  // namespace

CListen::CListen(CWebDoc* document)
    : document_(document),
      acceptor_(platform::MessageLoop::Instance().Context()),
      pauseTimer_(platform::MessageLoop::Instance().Context()) {}

CListen::~CListen() {
  asio::error_code ignored;
  pauseTimer_.cancel();
  acceptor_.close(ignored);
}

int CListen::Create(int port) {
  asio::error_code error;
  acceptor_.open(asio::ip::tcp::v4(), error);
  if (!error) acceptor_.set_option(asio::socket_base::reuse_address(true), error);
  if (!error) {
    const asio::ip::tcp::endpoint everywhere(asio::ip::address_v4::any(), static_cast<unsigned short>(port));
    acceptor_.bind(everywhere, error);
  }
  // Accepting must never block the loop when a connection vanished between
  // the notification and the accept.
  if (!error) acceptor_.non_blocking(true, error);
  if (error) {
    asio::error_code ignored;
    acceptor_.close(ignored);
    return SocketError(error);
  }
  return 0;
}

int CListen::Listen(int backlog) {
  asio::error_code error;
  acceptor_.listen(backlog, error);
  if (error) return SocketError(error);
  WaitForConnection();
  return 0;
}

void CListen::WaitForConnection() {
  std::weak_ptr<int> alive = alive_;
  acceptor_.async_wait(asio::ip::tcp::acceptor::wait_read, [this, alive](const asio::error_code& error) {
    if (alive.expired() || error == asio::error::operation_aborted) return;
    // Whatever the error code, the document looks at the pending
    // connections: a burst is taken in one go, up to a batch, so that
    // accepting does not cost a wait per connection.
    for (int accepted = 0; accepted < kAcceptBatch && !alive.expired() && !paused_; ++accepted) {
      if (!document_->OnAccept()) break;
    }
    if (!alive.expired() && acceptor_.is_open() && !paused_) WaitForConnection();
  });
}

void CListen::PauseAccepting(std::chrono::milliseconds pause) {
  if (paused_) return;
  paused_ = true;
  pauseTimer_.expires_after(pause);
  std::weak_ptr<int> alive = alive_;
  pauseTimer_.async_wait([this, alive](const asio::error_code& error) {
    if (alive.expired() || error == asio::error::operation_aborted) return;
    paused_ = false;
    if (acceptor_.is_open()) WaitForConnection();
  });
}
