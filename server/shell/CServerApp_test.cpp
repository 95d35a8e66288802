/*
 * Exercises the application object without InitInstance: the constructor's banner and
 * registration, stop and hang-up signals turned into loop work, and which commands the object
 * claims. Each test runs in a temporary current folder, and Run returns only once an Exit reaches
 * OnAppExit.
 */
#include "server/shell/CServerApp.h"

#include <gtest/gtest.h>

#include <csignal>

#include "platform/MessageLoop.h"
#include "server/http/CWebDoc.h"
#include "server/shell/AppState.h"
#include "server/shell/CMainFrame.h"
#include "server/shell/WindowMessages.h"
#include "tests/support/TestSupport.h"

namespace {

using testsupport::LogEntries;
using testsupport::TempCurrentDir;

// The constructor writes the four banner lines at level 2 and makes the object the one
// TheServerApp returns.
TEST(CServerApp, LogsTheBannerWhileItIsConstructed) {
  TempCurrentDir dir;
  CServerApp app;
  EXPECT_EQ(std::vector<std::string>({"2, --------------------------------- ",
                                      "2, ----------------------------- Docuvelle Starting up",
                                      "2, ---------------------------- Version 1.0, Build 165",
                                      "2, --------------------------------- "}),
            LogEntries(dir.Log()));
  EXPECT_EQ(&app, TheServerApp());
}

// A main window that answers the reopen-the-access-log message with Exit.
class ExitOnReopen : public platform::Window {
 public:
  explicit ExitOnReopen(CServerApp& app) : app_(app) {}
  // Records every message and answers the reopen request with Exit, so Run ends right after it.
  void WindowProc(unsigned message, std::intptr_t) override {
    messages.push_back(message);
    if (message == kMsgReopenAccessLog) app_.OnCommand(CServerApp::kAppExit);
  }
  std::vector<unsigned> messages;

 private:
  CServerApp& app_;
};

// SIGTERM is raised before the loop runs and is carried out as OnAppExit inside Run, which sets
// allowClose back to true and lets Run return 0.
TEST(CServerApp, AStopSignalDuringStartUpIsCarriedOutAsExitOnceTheLoopRuns) {
  TempCurrentDir dir;
  CServerApp app;
  TheAppState().allowClose = false;
  std::raise(SIGTERM);
  EXPECT_EQ(0, app.Run());
  EXPECT_TRUE(TheAppState().allowClose);
}

TEST(CServerApp, HangupReachesTheMainWindowAsReopenMessage) {
  TempCurrentDir dir;
  CServerApp app;
  ExitOnReopen window(app);
  platform::MessageLoop::Instance().SetMainWindow(&window);
  // The hang-up arrives as exactly one message to the main window, and OnAppExit then clears the
  // main window.
  std::raise(SIGHUP);
  EXPECT_EQ(0, app.Run());
  EXPECT_EQ(std::vector<unsigned>({1027}), window.messages);
  EXPECT_EQ(nullptr, platform::MessageLoop::Instance().MainWindow());
}

TEST(CServerApp, RoutesOnlyItsOwnCommands) {
  TempCurrentDir dir;
  CServerApp app;
  // 31774 is the main window's kCmdNothing, not one of the application's commands; kViewLog is
  // claimed even though it does nothing here.
  EXPECT_FALSE(app.OnCommand(31774));
  EXPECT_TRUE(app.OnCommand(CServerApp::kViewLog));
  // Posted so that Exit runs inside Run and ends it.
  asio::post(platform::MessageLoop::Instance().Context(), [&app] { EXPECT_TRUE(app.OnCommand(CServerApp::kAppExit)); });
  EXPECT_EQ(0, app.Run());
}

// The tray menu's commands go to the main window first and from there to
// the application object, so Exit chosen from the tray ends the program.
TEST(CServerApp, ExitFromTheTrayMenuReachesTheApplication) {
  TempCurrentDir dir;
  CServerApp app;
  CWebDoc document(nullptr);
  CMainFrame frame(&document);
  // The frame was never created or registered as main window. Its OnCommand passes Exit on to the
  // application, whose OnAppExit has no main frame of its own to close.
  asio::post(platform::MessageLoop::Instance().Context(), [&frame] { frame.OnCommand(CServerApp::kAppExit); });
  EXPECT_EQ(0, app.Run());
  EXPECT_TRUE(TheAppState().allowClose);
}

}  // namespace
