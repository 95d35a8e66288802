// The listening socket of the server document: reports every incoming
// connection to CWebDoc::OnAccept on the message loop.
#pragma once

#include <asio.hpp>

#include <chrono>
#include <memory>

class CWebDoc;

class CListen {
 public:
  explicit CListen(CWebDoc* document);
  ~CListen();  // closes the socket; no notification arrives afterwards
  CListen(const CListen&) = delete;
  CListen& operator=(const CListen&) = delete;

  // A stream socket bound to port on all IPv4 addresses (reusing the
  // address, so a restart is not blocked by old connections). 0 on
  // success, else the Windows Sockets error code.
  int Create(int port);
  // Listens and starts the accept notifications; 0 or the error code.
  int Listen(int backlog);

  asio::ip::tcp::acceptor& Acceptor() { return acceptor_; }
  // Stops the accept notifications for a moment: while the process is out
  // of descriptors the pending connection stays readable, and accepting
  // again at once would spin.
  void PauseAccepting(std::chrono::milliseconds pause);

 private:
  void WaitForConnection();

  CWebDoc* document_;
  asio::ip::tcp::acceptor acceptor_;
  asio::steady_timer pauseTimer_;
  bool paused_ = false;
  // Expires with the object, so a notification queued before the
  // destruction does not reach a dead listener.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
