#include "platform/MessageLoop.h"

#include <csignal>

#include "platform/SignalBlock.h"

namespace platform {

MessageLoop& MessageLoop::Instance() {
  static MessageLoop loop;
  return loop;
}

void MessageLoop::Run() {
  // A keep-alive guard so that the loop waits for messages when idle.
  auto guard = asio::make_work_guard(context_);
  context_.restart();
  context_.run();
}

void MessageLoop::Quit() { context_.stop(); }

void MessageLoop::PostToMainWindow(unsigned message, std::intptr_t lParam) {
  // The window is looked up when the message is handled, so a message
  // posted while the window closes goes nowhere instead of to a dead one.
  asio::post(context_, [this, message, lParam] {
    if (mainWindow_ != nullptr) mainWindow_->WindowProc(message, lParam);
  });
}

void MessageLoop::HandleSignals(std::function<void()> onExit, std::function<void()> onHangup) {
  onExit_ = std::move(onExit);
  onHangup_ = std::move(onHangup);
  signals_ = std::make_unique<asio::signal_set>(context_, SIGINT, SIGTERM, SIGHUP);
  WaitForSignal();
}

void MessageLoop::StopHandlingSignals() {
  if (signals_) {
    // A log rotation's SIGHUP during the rest of the shutdown must not end
    // the process by its default action: there is nothing left to reopen.
    // Clearing the set restores that default for a moment, so hangups wait
    // until they are ignored; one pending by then is discarded.
    SignalBlock hangups({SIGHUP});
    asio::error_code ignored;
    signals_->cancel(ignored);
    signals_->clear(ignored);
    signals_.reset();
    std::signal(SIGHUP, SIG_IGN);
  }
}

void MessageLoop::WaitForSignal() {
  signals_->async_wait([this](const asio::error_code& error, int signal) {
    if (error) return;
    if (signal == SIGHUP) {
      if (onHangup_) onHangup_();
    } else if (onExit_) {
      onExit_();
    }
    if (signals_) WaitForSignal();
  });
}

void WindowTimer::Start(std::chrono::milliseconds period, std::function<void()> onTick) {
  Stop();
  period_ = period;
  onTick_ = std::move(onTick);
  running_ = true;
  Arm();
}

void WindowTimer::Stop() {
  if (!running_) return;
  running_ = false;
  ++*generation_;
  timer_.cancel();
}

void WindowTimer::Arm() {
  timer_.expires_after(period_);
  // The generation tells a tick of a stopped or restarted timer from a live one.
  int generation = *generation_;
  std::weak_ptr<int> alive = generation_;
  timer_.async_wait([this, generation, alive](const asio::error_code& error) {
    auto current = alive.lock();
    if (error || !current || *current != generation || !running_) return;
    Arm();
    onTick_();
  });
}

}  // namespace platform
