/*
 * Tests the server document against real loopback connections and a test clock fixed at kNow:
 * accepting and rejecting connections, freeing slots at capacity, the idle sweep, status and
 * verbose lines, the access log and starting and closing the listener. Tests move the clock by
 * setting now_ and change limits through Settings() before connecting. The fixture's window
 * records the busy and kill-socket messages that connections post.
 */
#include "server/http/CWebDoc.h"

#include <gtest/gtest.h>

#include "server/http/CannedPage.h"
#include "server/http/HttpTime.h"
#include "tests/support/LoopbackServerFixture.h"

using loopbacktest::LoopbackServerTest;
using testsupport::CountOccurrences;
using testsupport::RawConnection;

namespace {

class CWebDocTest : public LoopbackServerTest {
 protected:
  // Opens count connections that send nothing and waits until all are in
  // the client list.
  std::vector<std::unique_ptr<RawConnection>> HoldConnections(std::size_t count) {
    std::vector<std::unique_ptr<RawConnection>> held;
    for (std::size_t i = 0; i < count; ++i) held.push_back(std::make_unique<RawConnection>(Port()));
    // Connections are accepted on the message loop, so the fixture pumps it until all count
    // clients are in the list.
    Pump([&] { return document_->ClientCount() == count; });
    return held;
  }
};

}  // namespace

TEST_F(CWebDocTest, AcceptedConnectionLeavesItsStatusLines) {
  auto held = HoldConnections(1);
  ASSERT_EQ(document_->ClientCount(), 1u);
  // The time text of kNow, then " - Connection request:", then the peer address, all on one status
  // line.
  EXPECT_TRUE(HasStatusLine(StatusTimeText(kNow) + " - Connection request: 127.0.0.1"));
  EXPECT_TRUE(HasStatusLine("  Connection accepted!!!"));
  EXPECT_TRUE(document_->HasClients());
}

TEST_F(CWebDocTest, ConnectionBeyondMaxConnectsGets503AndIsClosed) {
  Settings().MaxConnects = 3;
  auto held = HoldConnections(3);
  ASSERT_EQ(document_->ClientCount(), 3u);
  // Exchange sends nothing, yet a connection beyond three gets the full 503 reply and is closed at
  // once.
  const std::string reply = Exchange("");
  EXPECT_EQ(reply, "HTTP/1.0 503 OK\r\nDate: Tue, 14 Nov 2023 22:13:20 GMT\r\nServer: Docuvelle/1.0\r\n"
                   "MIME-version: 1.0\r\nContent-type: text/html; charset=utf-8\r\n\r\n" + CannedPage(503, ""));
  // The rejected connection never joins the list: the three held ones remain.
  EXPECT_EQ(document_->ClientCount(), 3u);
  EXPECT_TRUE(HasStatusLine("  Connection rejected - MaxConnects"));
  const std::string log = ClosedAccessLog();
  EXPECT_EQ(CountOccurrences(log, "\n"), 1);
  // The rejected connection is logged once, with an empty request, status 503 and 0 bytes.
  EXPECT_NE(log.find("] \"\" 503 0\n"), std::string::npos) << log;
}

// A request that is still arriving after a few seconds gives its slot to a
// newcomer when all are taken; a finished one does not.
TEST_F(CWebDocTest, AtCapacityTheOldestSlowRequestMakesRoom) {
  Settings().MaxConnects = 2;
  auto held = HoldConnections(2);
  // Both held connections are exactly 3 seconds old, which is not under the grace, so both
  // qualify. With equal creation times the first in the list, held[0], is chosen, because only a
  // strictly older one replaces it.
  now_ = kNow + 3;
  const std::string reply = Exchange("GET /missing HTTP/1.0\r\n\r\n");
  EXPECT_EQ(reply.rfind("HTTP/1.0 404", 0), 0u) << reply;
  EXPECT_TRUE(HasStatusLine(">>> Slow request dropped for a new client: 127.0.0.1"));
  EXPECT_EQ(ReadToEnd(*held[0]), "");  // closed by the server
  // held[0] was dropped and the newcomer closed after its 404, leaving only held[1].
  EXPECT_EQ(document_->ClientCount(), 1u);
}

TEST_F(CWebDocTest, SweepClosesConnectionsOlderThanIdleTimeout) {
  auto held = HoldConnections(1);
  // The cutoff is now minus IdleTimeout, here exactly kNow, and only activity strictly before it
  // is idle.
  now_ = kNow + 600;
  document_->CheckIdle();
  EXPECT_EQ(document_->ClientCount(), 1u);  // exactly IdleTimeout old: stays
  // One second more moves the cutoff past the last activity, so the connection is closed.
  now_ = kNow + 601;
  document_->CheckIdle();
  EXPECT_EQ(document_->ClientCount(), 0u);
  EXPECT_TRUE(HasStatusLine(">>> Idle timeout on client: 127.0.0.1"));
  EXPECT_TRUE(HasStatusLine("  Connection closed."));
  EXPECT_EQ(ReadToEnd(*held[0]), "");  // closed by the server
}

// Browsers drop spare connections without a request; each must give its
// slot back at once, not hold it until the sweep.
TEST_F(CWebDocTest, PeerThatClosesWithoutARequestGivesItsSlotBackAtOnce) {
  auto held = HoldConnections(2);
  // A partial request leaves bytes buffered; closing the peer must free those bytes as well as the
  // slot.
  held[0]->Send("GET /half");
  held[0].reset();
  auto& context = platform::MessageLoop::Instance().Context();
  // Runs the loop in slices of at most 50 ms, 20 at most, until the closed connection is gone.
  for (int i = 0; i < 20 && document_->ClientCount() > 1; ++i) context.run_one_for(std::chrono::milliseconds(50));
  EXPECT_EQ(document_->ClientCount(), 1u);
  // The remaining connection sent nothing, so no bytes stay buffered anywhere.
  EXPECT_EQ(document_->BufferedBytes(), 0u);
}

TEST_F(CWebDocTest, KillMessageAfterTheSweepRemovedTheClientOnlyLeavesVerboseLines) {
  Settings().VerboseStatus = true;
  // The fixture's window keeps the messages without acting on them, so the client is still listed
  // when the sweep runs.
  window_->killOnMessage = false;
  testsupport::WriteFile(WebFolder() / "a.txt", "a");
  RawConnection connection(Port());
  connection.Send("GET /a.txt HTTP/1.0\r\n\r\n");
  Pump([&] { return window_->messages.size() == 2; });
  ASSERT_EQ(window_->messages.size(), 2u);
  // The sweep closes the answered client because its close flag is set, before the kill-socket
  // message is handled.
  document_->CheckIdle();  // the answered client has its close flag set
  EXPECT_EQ(document_->ClientCount(), 0u);
  EXPECT_NE(ReadToEnd(connection).find("\r\n\r\na"), std::string::npos);

  const std::size_t linesBefore = document_->StatusLines().size();
  // The pointer from the message no longer matches a listed client, so KillSocket only reports it
  // with the two verbose lines.
  document_->KillSocket(reinterpret_cast<CClient*>(window_->messages[1].second));
  ASSERT_EQ(document_->StatusLines().size(), linesBefore + 2);
  EXPECT_EQ(document_->StatusLines()[linesBefore], ">> Uh oh! - Might have a sync problem.");
  EXPECT_EQ(document_->StatusLines()[linesBefore + 1], ">> Couldn't find delete-pending socket in client list.");
  EXPECT_TRUE(HasStatusLine("--- Checking for idle connections ---"));
}

TEST_F(CWebDocTest, VerboseLinesOnlyWhenVerbose) {
  document_->CheckIdle();
  // A null pointer matches no client and reaches the missing-client report, which verbose off
  // keeps silent.
  document_->KillSocket(nullptr);
  EXPECT_FALSE(HasStatusLine("--- Checking for idle connections ---"));
  EXPECT_FALSE(HasStatusLine(">> Uh oh! - Might have a sync problem."));
}

TEST_F(CWebDocTest, StatusPrintfCutsAt199Characters) {
  // The cut takes the line break with it: the text stays pending.
  document_->StatusPrintf("%s\n", std::string(300, 'x').c_str());
  // The 200-byte buffer keeps 199 characters and the terminator, so the newline is cut and the
  // text is not a line yet.
  EXPECT_EQ(document_->PendingStatus(), std::string(199, 'x'));
  // A lone newline completes the pending text as one 199-character line.
  document_->Status("\n");
  ASSERT_FALSE(document_->StatusLines().empty());
  EXPECT_EQ(document_->StatusLines().back(), std::string(199, 'x'));

  Settings().StatusEnabled = false;
  // With status off, the text is dropped: nothing pending, no new line.
  document_->Status("gone\n");
  EXPECT_EQ(document_->PendingStatus(), "");
  EXPECT_EQ(document_->StatusLines().back(), std::string(199, 'x'));
}

TEST_F(CWebDocTest, SweepFlushesTheAccessLog) {
  testsupport::WriteFile(WebFolder() / "a.txt", "a");
  Exchange("GET /a.txt HTTP/1.0\r\n\r\n");
  document_->CheckIdle();
  // The entry is in the file after the sweep, without closing the log.
  EXPECT_NE(testsupport::ReadFile(AccessLogFile()).find("/webdocs/a.txt\" 200 1\n"), std::string::npos);
}

TEST_F(CWebDocTest, SecondListenerOnABusyPortFailsWithThePortMessage) {
  // A second document on the same port fails to bind with address-in-use and shows the port
  // message.
  CWebDoc second(nullptr);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(second.OnNewDocument());
  const std::string shown = testing::internal::GetCapturedStderr();
  const std::string message =
      "The WWW port is already in use! Try using the '-port NN' command line  option when starting Docuvelle. "
      "(NN is the new port number). You could also try setting the registry directly, but be very careful! "
      "(HKEY_LOCAL_MACHINE\\SOFTWARE\\Tarnwick Software\\Docuvelle\\Server\\PortNumber)";
  // The message box output goes to stderr with a newline after it.
  EXPECT_EQ(shown, message + "\n");
  const auto entries = testsupport::LogEntries(cwd_.Log());
  // Log entries are prefixed with their level "2, ", both the start attempt and the port message.
  EXPECT_NE(std::find(entries.begin(), entries.end(),
                      "2, Attempting to start up server socket on tcp/ip port " + std::to_string(Port())),
            entries.end());
  EXPECT_NE(std::find(entries.begin(), entries.end(), "2, " + message), entries.end());
}

TEST_F(CWebDocTest, ListenerStartSetsTitleAndServerRunning) {
  // Set only after Create succeeds; the fixture's document started its listener.
  EXPECT_EQ(document_->Title(), "Docuvelle Server");
  EXPECT_TRUE(TheAppState().serverRunning);
  EXPECT_TRUE(document_->AccessLogOpen());
}

TEST_F(CWebDocTest, CloseDocumentClosesClientsListenerAndLog) {
  auto held = HoldConnections(2);
  document_->OnCloseDocument();
  EXPECT_EQ(document_->ClientCount(), 0u);
  EXPECT_FALSE(document_->AccessLogOpen());
  EXPECT_EQ(ReadToEnd(*held[0]), "");
  // With the listener closed, the port no longer takes connections.
  EXPECT_FALSE(testsupport::WaitForPort(Port(), std::chrono::milliseconds(0)));
}
