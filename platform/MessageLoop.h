// The server's message loop: one Asio io_context run by the main thread.
// Window messages, timers, socket notifications and signals all arrive
// here, so everything of the user-interface thread runs one at a time.
#pragma once

#include <asio.hpp>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

namespace platform {

// Window message numbers the server uses.
constexpr unsigned WM_USER = 0x0400;

// A window: the target of posted messages.
class Window {
 public:
  virtual ~Window() = default;
  // Handles one posted message; lParam carries a pointer or a number.
  virtual void WindowProc(unsigned message, std::intptr_t lParam) = 0;
};

class MessageLoop {
 public:
  // The loop of this process (the main thread's).
  static MessageLoop& Instance();

  asio::io_context& Context() { return context_; }

  // Runs until Quit() (or until nothing is left to do).
  void Run();
  void Quit();

  // The main window receives what parts of the server post (connections
  // post busy and kill-socket messages). A posted message is handled after
  // the running notification returns, never inside it.
  void SetMainWindow(Window* window) { mainWindow_ = window; }
  Window* MainWindow() const { return mainWindow_; }
  void PostToMainWindow(unsigned message, std::intptr_t lParam);

  // SIGINT and SIGTERM call onExit (the Exit command); SIGHUP calls onHangup.
  void HandleSignals(std::function<void()> onExit, std::function<void()> onHangup);
  void StopHandlingSignals();

 private:
  MessageLoop() = default;
  void WaitForSignal();

  asio::io_context context_;
  Window* mainWindow_ = nullptr;
  std::unique_ptr<asio::signal_set> signals_;
  std::function<void()> onExit_;
  std::function<void()> onHangup_;
};

// A window timer: calls its handler every period until stopped.
class WindowTimer {
 public:
  explicit WindowTimer(asio::io_context& context) : timer_(context) {}
  ~WindowTimer() { Stop(); }

  void Start(std::chrono::milliseconds period, std::function<void()> onTick);
  void Stop();
  bool Running() const { return running_; }

 private:
  void Arm();

  asio::steady_timer timer_;
  std::chrono::milliseconds period_{0};
  std::function<void()> onTick_;
  bool running_ = false;
  std::shared_ptr<int> generation_ = std::make_shared<int>(0);
};

}  // namespace platform
