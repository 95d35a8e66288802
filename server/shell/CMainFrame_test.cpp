/*
 * Drives the main window against a live loopback server. The fixture's document holds real
 * connections, so the tray icon, the sweep timer, the kill-socket message and both close paths are
 * checked through their effect on the client list, the status lines and the access log. The frame
 * is made and registered as the main window before the document starts. Each test then calls its
 * handlers directly or through WindowProc, and moves the fixture's clock forward so that a sweep
 * closes idle connections.
 */
#include "server/shell/CMainFrame.h"

#include <gtest/gtest.h>

#include "server/shell/CTrayIcon.h"
#include "tests/support/LoopbackServerFixture.h"

using loopbacktest::LoopbackServerTest;
using testsupport::RawConnection;

namespace {

class CMainFrameTest : public LoopbackServerTest {
 protected:
  // The main window is created before the document starts, as at start-up.
  void InstallWindow() override {
    frame_ = std::make_unique<CMainFrame>(document_.get());
    ASSERT_TRUE(frame_->OnCreate());
    // OnCreate has added the tray icon and started the sweep timer; registering the frame lets
    // messages posted to the main window, such as the reopen request, reach it.
    platform::MessageLoop::Instance().SetMainWindow(frame_.get());
  }
  void TearDown() override {
    // The fixture's own teardown runs first, so the frame it was given as main window still exists
    // while that teardown runs; only then is the frame destroyed.
    LoopbackServerTest::TearDown();
    frame_.reset();
  }

  // Usable only while the tray icon exists: OnClose with allowClose destroys it, and Tray() is
  // null afterwards.
  int Icon() const { return frame_->Tray()->IconIndex(); }

  // Opens count connections that send no request and pumps until the document lists that many
  // clients; the caller holds the returned connections.
  std::vector<std::unique_ptr<RawConnection>> HoldConnections(std::size_t count) {
    std::vector<std::unique_ptr<RawConnection>> held;
    for (std::size_t i = 0; i < count; ++i) held.push_back(std::make_unique<RawConnection>(Port()));
    Pump([&] { return document_->ClientCount() == count; });
    return held;
  }

  std::unique_ptr<CMainFrame> frame_;
};

}  // namespace

// A fresh frame shows the idle icon rather than the application icon the tray starts with, and the
// sweep timer runs with a 60-second period.
TEST_F(CMainFrameTest, CreationShowsTheIdleIconAndStartsTheSweepTimer) {
  ASSERT_NE(frame_->Tray(), nullptr);
  EXPECT_TRUE(frame_->Tray()->Shown());
  EXPECT_EQ(Icon(), CTrayIcon::kIdleIcon);
  EXPECT_EQ(frame_->Tray()->Tooltip(), "Docuvelle");
  EXPECT_EQ(frame_->Tray()->CallbackMessage(), kMsgTrayNotify);
  EXPECT_TRUE(frame_->TimerRunning());
  EXPECT_EQ(frame_->TimerPeriod(), 60);
}

// Two held connections keep the icon busy through a sweep at the fixture's start time. With the
// clock 601 seconds past kNow, the next sweep closes both, and the empty list turns the icon back
// to idle.
TEST_F(CMainFrameTest, BusyWithClientsUntilTheSweepFindsTheListEmpty) {
  auto held = HoldConnections(2);
  ASSERT_EQ(document_->ClientCount(), 2u);
  frame_->WindowProc(kMsgBusy, 0);
  EXPECT_EQ(Icon(), CTrayIcon::kBusyIcon);
  frame_->OnTimer(CMainFrame::kSweepTimer);
  EXPECT_EQ(Icon(), CTrayIcon::kBusyIcon);
  now_ = kNow + 601;
  frame_->OnTimer(CMainFrame::kSweepTimer);
  EXPECT_EQ(document_->ClientCount(), 0u);
  EXPECT_EQ(Icon(), CTrayIcon::kIdleIcon);
}

// The exchanged request is answered and then closed by the kill-socket message, as the verbose
// status line shows, while the held connection keeps the icon busy; releasing it and sweeping 601
// seconds later brings back the idle icon.
TEST_F(CMainFrameTest, AnsweredRequestIsClosedByTheKillSocketMessage) {
  Settings().VerboseStatus = true;
  testsupport::WriteFile(WebFolder() / "a.txt", "abc");
  auto held = HoldConnections(1);
  const std::string reply = Exchange("GET /a.txt HTTP/1.0\r\n\r\n");
  EXPECT_EQ(reply.substr(reply.size() - 7), "\r\n\r\nabc");
  EXPECT_EQ(document_->ClientCount(), 1u);  // the held one
  EXPECT_EQ(Icon(), CTrayIcon::kBusyIcon);
  EXPECT_TRUE(HasStatusLine("   MainFrame::OnMsgKillSocket() ->  Connection closed."));
  held.clear();
  now_ = kNow + 601;
  frame_->OnTimer(CMainFrame::kSweepTimer);
  EXPECT_EQ(Icon(), CTrayIcon::kIdleIcon);
}

TEST_F(CMainFrameTest, KillSocketMessageLeavesAConnectionStillWaitingForItsRequest) {
  // A connection accepted after the sweep closed the one a late message
  // names may live at the same address; it must not be closed unanswered.
  Settings().VerboseStatus = true;
  auto held = HoldConnections(1);
  ASSERT_EQ(document_->ClientCount(), 1u);
  CClient* waiting = document_->Clients().front().get();
  // Names a client that is still waiting: the message must leave it in the list, log the two
  // sync-problem lines and keep the icon busy.
  frame_->WindowProc(kMsgKillSocket, reinterpret_cast<std::intptr_t>(waiting));
  EXPECT_EQ(document_->ClientCount(), 1u);
  EXPECT_TRUE(HasStatusLine("   MainFrame::OnMsgKillSocket() ->>> Uh oh! - Might have a sync problem."));
  EXPECT_TRUE(HasStatusLine(">> Couldn't find delete-pending socket in client list."));
  EXPECT_EQ(Icon(), CTrayIcon::kBusyIcon);
}

// The sweep is skipped while serverRunning is false, even with the clock past the point where the
// held connection would be closed; the same tick closes it once the flag is set back.
TEST_F(CMainFrameTest, SweepDoesNothingWhileTheServerIsNotRunning) {
  auto held = HoldConnections(1);
  TheAppState().serverRunning = false;
  now_ = kNow + 601;
  frame_->OnTimer(CMainFrame::kSweepTimer);
  EXPECT_EQ(document_->ClientCount(), 1u);
  TheAppState().serverRunning = true;
  frame_->OnTimer(CMainFrame::kSweepTimer);
  EXPECT_EQ(document_->ClientCount(), 0u);
}

// Each sweep tick reads SweepPeriod again, so a change to 5 restarts the timer with that period.
TEST_F(CMainFrameTest, TimerFollowsAChangedSweepPeriod) {
  Settings().SweepPeriod = 5;
  frame_->OnTimer(CMainFrame::kSweepTimer);
  EXPECT_EQ(frame_->TimerPeriod(), 5);
  EXPECT_TRUE(frame_->TimerRunning());
}

// Closing while allowClose is false only hides the window and writes the notice to stderr; the
// timer, the tray icon and the access log stay. Of the tray callbacks, only the left double-click
// restores the window.
TEST_F(CMainFrameTest, CloseWithoutAllowCloseHidesUntilADoubleClick) {
  TheAppState().allowClose = false;
  testing::internal::CaptureStderr();
  frame_->OnClose();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "'Docuvelle' is accessible by right clicking on the Docuvelle icon in the system tray.\n");
  EXPECT_TRUE(frame_->Hidden());
  EXPECT_TRUE(frame_->TimerRunning());
  EXPECT_TRUE(frame_->Tray()->Shown());
  EXPECT_TRUE(document_->AccessLogOpen());

  frame_->WindowProc(kMsgTrayNotify, 0x201);  // a single click does nothing
  EXPECT_TRUE(frame_->Hidden());
  frame_->WindowProc(kMsgTrayNotify, CMainFrame::kRightButtonDown);
  EXPECT_TRUE(frame_->Hidden());
  frame_->WindowProc(kMsgTrayNotify, CMainFrame::kLeftDoubleClick);
  EXPECT_FALSE(frame_->Hidden());
}

// With allowClose the close is final: the timer stops, the tray icon is destroyed, the held client
// goes with the document, the access log is closed and the window is not hidden.
TEST_F(CMainFrameTest, CloseWithAllowCloseStopsTimerRemovesIconAndClosesTheDocument) {
  auto held = HoldConnections(1);
  TheAppState().allowClose = true;
  frame_->OnClose();
  EXPECT_FALSE(frame_->TimerRunning());
  EXPECT_EQ(frame_->Tray(), nullptr);
  EXPECT_EQ(document_->ClientCount(), 0u);
  EXPECT_FALSE(document_->AccessLogOpen());
  EXPECT_FALSE(frame_->Hidden());
}

TEST_F(CMainFrameTest, ReopenMessageStartsANewAccessLogAndKeepsTheOldLines) {
  testsupport::WriteFile(WebFolder() / "a.txt", "a");
  testsupport::WriteFile(WebFolder() / "b.txt", "b");
  Exchange("GET /a.txt HTTP/1.0\r\n\r\n");
  const auto rotated = AccessLogFile().parent_path() / "zanduServer.log.1";
  // Renames the log as a rotation would; the reopen message posted next makes the server create a
  // log again at the configured path, and the pump waits for that file.
  std::filesystem::rename(AccessLogFile(), rotated);
  platform::MessageLoop::Instance().PostToMainWindow(kMsgReopenAccessLog, 0);
  Pump([&] { return std::filesystem::exists(AccessLogFile()); });
  Exchange("GET /b.txt HTTP/1.0\r\n\r\n");
  const std::string current = ClosedAccessLog();
  const std::string old = testsupport::ReadFile(rotated);
  // The first request's line stays only in the renamed file, and the second request's line is only
  // in the new one.
  EXPECT_NE(old.find("/webdocs/a.txt\" 200 1\n"), std::string::npos) << old;
  EXPECT_EQ(old.find("b.txt"), std::string::npos);
  EXPECT_NE(current.find("/webdocs/b.txt\" 200 1\n"), std::string::npos) << current;
  EXPECT_EQ(current.find("a.txt"), std::string::npos);
}

// With TrayActivity off, the busy message leaves the application icon in place of the busy one.
TEST_F(CMainFrameTest, WithoutTrayActivityTheApplicationIconStays) {
  Settings().TrayActivity = false;
  frame_->WindowProc(kMsgBusy, 0);
  EXPECT_EQ(Icon(), CTrayIcon::kApplicationIcon);
}

TEST_F(CMainFrameTest, ClearStatusCommandAndTheCommandWithoutEffect) {
  // Status splits "line\npending" into one complete line and the pending text "pending";
  // kCmdNothing changes neither, and kCmdClearStatus drops the line but keeps "pending".
  document_->Status("line\npending");
  frame_->OnCommand(CMainFrame::kCmdNothing);
  EXPECT_EQ(document_->StatusLines().size(), 1u);
  frame_->OnCommand(CMainFrame::kCmdClearStatus);
  EXPECT_TRUE(document_->StatusLines().empty());
  EXPECT_EQ(document_->PendingStatus(), "pending");
}
