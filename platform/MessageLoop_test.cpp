/*
 * Runs the process's single message loop to check the order of posted window messages, window
 * timers and signals. Every test shares MessageLoop::Instance() and ends its Run with Quit, and
 * tests that set a main window reset it to null afterwards.
 */
#include "platform/MessageLoop.h"

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <string>
#include <vector>

namespace platform {
namespace {

MessageLoop& Loop() { return MessageLoop::Instance(); }

class RecordingWindow : public Window {
 public:
  void WindowProc(unsigned message, std::intptr_t lParam) override {
    log.push_back(std::to_string(message) + ":" + std::to_string(lParam));
    if (onMessage) onMessage(message);
  }
  std::vector<std::string> log;
  std::function<void(unsigned)> onMessage;
};

// Ends the loop after everything queued so far has been handled.
void QuitWhenIdle() {
  // The inner post is queued only when the outer handler runs, which is behind everything posted
  // before QuitWhenIdle, so Quit comes after those handlers.
  asio::post(Loop().Context(), [] { asio::post(Loop().Context(), [] { Loop().Quit(); }); });
}

TEST(MessageLoop, PostedMessagesRunLaterAndInOrder) {
  RecordingWindow window;
  Loop().SetMainWindow(&window);
  asio::post(Loop().Context(), [&window] {
    Loop().PostToMainWindow(WM_USER, 1);
    Loop().PostToMainWindow(WM_USER + 1, 2);
    // This entry comes before both messages in the log, which shows that posted messages are
    // handled only after the posting handler returns.
    window.log.push_back("poster returns");
  });
  window.onMessage = [](unsigned message) {
    if (message == WM_USER + 1) Loop().Quit();
  };
  Loop().Run();
  Loop().SetMainWindow(nullptr);
  // Entries are message:lParam, with WM_USER being 1024.
  EXPECT_EQ(std::vector<std::string>({"poster returns", "1024:1", "1025:2"}), window.log);
}

TEST(MessageLoop, TheMainWindowIsLookedUpWhenTheMessageIsHandled) {
  RecordingWindow first;
  RecordingWindow second;
  Loop().SetMainWindow(&first);
  Loop().PostToMainWindow(WM_USER + 3, 0);
  Loop().SetMainWindow(&second);
  Loop().PostToMainWindow(WM_USER + 3, 7);
  Loop().SetMainWindow(nullptr);
  Loop().PostToMainWindow(WM_USER + 3, 8);
  // This is queued behind the three earlier posts, which all find no main window when they are
  // handled and go nowhere; only the message posted after it reaches second.
  asio::post(Loop().Context(), [&second] { Loop().SetMainWindow(&second); });
  Loop().PostToMainWindow(WM_USER + 2, 10);
  QuitWhenIdle();
  Loop().Run();
  Loop().SetMainWindow(nullptr);
  EXPECT_TRUE(first.log.empty());
  EXPECT_EQ(std::vector<std::string>({"1026:10"}), second.log);
}

TEST(WindowTimer, TicksUntilStoppedAndCanBeRestarted) {
  WindowTimer timer(Loop().Context());
  int ticks = 0;
  timer.Start(std::chrono::milliseconds(1), [&] {
    // The third tick stops the timer and restarts it from inside its own handler; the new handler
    // adds 100 and quits, so ticks ends at 3 + 100 = 103.
    if (++ticks == 3) {
      timer.Stop();
      // Restarted with another handler: the old one never runs again.
      timer.Start(std::chrono::milliseconds(1), [&] {
        ticks += 100;
        timer.Stop();
        Loop().Quit();
      });
    }
  });
  EXPECT_TRUE(timer.Running());
  Loop().Run();
  EXPECT_EQ(103, ticks);
  EXPECT_FALSE(timer.Running());
}

TEST(WindowTimer, ADestroyedTimerIsNeverCalled) {
  int ticks = 0;
  auto timer = std::make_unique<WindowTimer>(Loop().Context());
  timer->Start(std::chrono::milliseconds(1), [&] { ++ticks; });
  // Destroying the timer stops it before its first 1 ms period is handled; the second timer ends
  // the loop after 5 ms.
  timer.reset();
  WindowTimer quit(Loop().Context());
  quit.Start(std::chrono::milliseconds(5), [] { Loop().Quit(); });
  Loop().Run();
  EXPECT_EQ(0, ticks);
}

TEST(MessageLoop, HangupAndStopSignalsArriveAsMessagesOfTheLoop) {
  std::vector<std::string> events;
  int exits = 0;
  // Trace: SIGHUP runs the hangup handler, which raises SIGTERM; that runs exit once, which raises
  // SIGINT; that runs exit a second time, which quits.
  Loop().HandleSignals(
      [&] {
        events.push_back("exit");
        if (++exits == 2) {
          Loop().Quit();
        } else {
          std::raise(SIGINT);
        }
      },
      [&] {
        events.push_back("hangup");
        std::raise(SIGTERM);
      });
  std::raise(SIGHUP);
  EXPECT_TRUE(events.empty());  // nothing runs outside the loop

  // Only a safety net, so that a lost signal fails the test instead of hanging it.
  WindowTimer safetyNet(Loop().Context());
  safetyNet.Start(std::chrono::seconds(20), [] { Loop().Quit(); });
  Loop().Run();
  Loop().StopHandlingSignals();
  EXPECT_EQ(std::vector<std::string>({"hangup", "exit", "exit"}), events);
}

}  // namespace
}  // namespace platform
