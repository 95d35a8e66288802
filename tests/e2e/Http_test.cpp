// The HTTP server end to end: the real server program in a sandbox,
// answering raw sockets and curl on loopback.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <thread>

#include "tests/support/TestSupport.h"

namespace {

// The server's built-in limit of connections open at once.
constexpr int kMaxConnects = 512;


namespace fs = std::filesystem;
using namespace testsupport;

// The exact text the server writes to stderr and to its log when the port is taken; the startup
// test compares it whole.
constexpr const char* kPortInUse =
    "The WWW port is already in use! Try using the '-port NN' command line  option when starting Docuvelle. "
    "(NN is the new port number). You could also try setting the registry directly, but be very careful! "
    "(HKEY_LOCAL_MACHINE\\SOFTWARE\\Tarnwick Software\\Docuvelle\\Server\\PortNumber)";

// Formats the time in UTC the way the reply's Date header does, without the trailing " GMT", which
// the tests add themselves.
std::string HttpDate(std::time_t time) {
  struct tm utc {};
  gmtime_r(&time, &utc);
  char text[64];
  std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S", &utc);
  return text;
}

// Splits at '\n'. Text after the last newline is dropped, and empty text gives no lines.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

// Each test gets a fresh sandbox with a.txt holding "abc" and a running server.
class HttpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFile(sandbox_.WebFolder() / "a.txt", "abc");
    server_ = sandbox_.StartServer();
    ASSERT_TRUE(server_->Running()) << server_->Stderr();
  }

  // Signals only a server still running, so a test that already stopped it through
  // StopAndReadAccessLog is not signalled twice.
  void TearDown() override {
    if (server_ && server_->Running()) {
      server_->Signal(SIGTERM);
      server_->Wait();
    }
  }

  // A bare HTTP/1.0 request with no headers; the reply is read until the server closes.
  std::string Get(const std::string& target) {
    return RawHttp(sandbox_.Port(), "GET " + target + " HTTP/1.0\r\n\r\n");
  }

  // Stops the server the orderly way, which flushes and closes the access
  // log, and returns the log's lines.
  std::vector<std::string> StopAndReadAccessLog() {
    server_->Signal(SIGTERM);
    EXPECT_EQ(server_->Wait(), 0) << server_->Stderr();
    return Lines(ReadFile(sandbox_.AccessLog()));
  }

  // Runs curl with the arguments and returns its exit status.
  int Curl(const std::vector<std::string>& args) {
    // curl runs in the sandbox root with an empty environment.
    Process curl("/usr/bin/curl", args, sandbox_.Root(), {});
    return curl.Wait();
  }

  std::string Url(const std::string& target) const {
    return "http://127.0.0.1:" + std::to_string(sandbox_.Port()) + target;
  }

  // The access log records the file's full path in the web folder, not the request target, so the
  // checks build that path.
  std::string WebPath(const std::string& name) const { return (sandbox_.WebFolder() / name).string(); }

  ServerSandbox sandbox_;
  std::unique_ptr<Process> server_;
};

// The Date header depends on the clock, so it is taken from the reply and only has to match a
// second within the request. Everything else is fixed. The type comes from the upper-case ".PDF"
// extension, Last-modified carries two spaces before GMT, and the length is 10, the size of
// "%PDF-1.4 x".
TEST_F(HttpTest, FileReplyHeaderBlockByteForByte) {
  WriteFile(sandbox_.WebFolder() / "x.PDF", "%PDF-1.4 x");
  // 946684800 is 2000-01-01 00:00:00 UTC, the Last-modified expected below.
  SetModified(sandbox_.WebFolder() / "x.PDF", 946684800);
  const std::time_t before = std::time(nullptr);
  const std::string reply = Get("/x.PDF");
  const std::time_t after = std::time(nullptr);

  const std::size_t dateStart = reply.find("Date: ") + 6;
  const std::string date = reply.substr(dateStart, reply.find(" GMT\r\n") - dateStart);
  bool dateInRange = false;
  // Tries each whole second between the timestamps taken before and after the request.
  for (std::time_t t = before; t <= after; ++t) dateInRange = dateInRange || date == HttpDate(t);
  EXPECT_TRUE(dateInRange) << date;
  EXPECT_EQ(reply, "HTTP/1.0 200 OK\r\nDate: " + date + " GMT\r\nServer: Docuvelle/1.0\r\nMIME-version: 1.0\r\n"
                   "Content-type: application/pdf\r\nLast-modified: Sat, 01 Jan 2000 00:00:00  GMT\r\n"
                   "Content-length: 10\r\n\r\n%PDF-1.4 x");
}

TEST_F(HttpTest, LargeFileArrivesWholeThroughCurlAndIsLoggedWithItsSize) {
  std::string content(345678, '\0');
  // Bytes (i*31)%253 include NULs and non-text values, so any truncation or text-mode change shows
  // up in the comparison.
  for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>((i * 31) % 253);
  WriteFile(sandbox_.WebFolder() / "big.ps", content);
  const fs::path received = sandbox_.Root() / "received.ps";
  // -f makes curl exit non-zero on an HTTP error status, so 0 means a successful reply.
  ASSERT_EQ(Curl({"-s", "-f", "-o", received.string(), Url("/big.ps")}), 0);
  EXPECT_TRUE(ReadFile(received) == content);

  const auto lines = StopAndReadAccessLog();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rfind("127.0.0.1 - - [", 0), 0u) << lines[0];
  // The log line carries the status 200 and the full byte count 345678.
  EXPECT_NE(lines[0].find("] \"" + WebPath("big.ps") + "\" 200 345678"), std::string::npos) << lines[0];
}

TEST_F(HttpTest, MissingFileGetsThe404PageAndTwoAccessLogLines) {
  const std::string reply = Get("/missing.html");
  // The status line reads "404 OK" as the server writes it.
  EXPECT_EQ(reply.rfind("HTTP/1.0 404 OK\r\n", 0), 0u) << reply;
  EXPECT_NE(reply.find("\r\nContent-type: text/html; charset=utf-8\r\n\r\n<HEAD><TITLE>404 Not Found</TITLE></HEAD>\n"
                       "<BODY><H1>404 Not Found</H1>\nThe requested URL </missing.html> was not found on this "
                       "server.<BR>\n</BODY>\r\n"),
            std::string::npos)
      << reply;
  const auto lines = StopAndReadAccessLog();
  // One request for a missing file leaves two identical access-log lines.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], lines[1]);
  EXPECT_NE(lines[0].find("\"" + WebPath("missing.html") + "\" 404 0"), std::string::npos) << lines[0];
}

// Each target gets only a bare 401 with no body: a path that climbs out of the web folder, whether
// the file exists or not, and any path with config.cfg as a component, even when it is a folder.
TEST_F(HttpTest, PathsOutsideTheWebFolderOrNamingTheConfigurationGetTheBare401) {
  WriteFile(sandbox_.MainFolder() / "x.txt", "outside");
  WriteFile(sandbox_.WebFolder() / "config.cfg", "secret");
  WriteFile(sandbox_.WebFolder() / "d" / "config.cfg" / "f.txt", "secret");
  for (const char* target : {"/../x.txt", "/../nothing.txt", "/config.cfg", "/d/config.cfg/f.txt"}) {
    EXPECT_EQ(Get(target), "HTTP/1.0 401 Unauthorized\r\n\r\n") << target;
  }
}

TEST_F(HttpTest, DirectoryListingAndADirectoryWithItsDefaultPage) {
  WriteFile(sandbox_.WebFolder() / "sub" / "notes.txt", "n");
  WriteFile(sandbox_.WebFolder() / "site" / "default.html", "<p>site</p>");

  // The listing title drops the trailing slash. The up link points to "/", and each entry links to
  // its full path.
  const std::string fullListing = Get("/sub/");
  EXPECT_EQ(fullListing.rfind("HTTP/1.0 200 OK\r\n", 0), 0u) << fullListing;
  const std::string listing = fullListing.substr(fullListing.find("\r\n\r\n") + 4);
  EXPECT_EQ(listing.rfind("<TITLE>Directory listing of /sub</TITLE>\r\n<H1>Directory listing of /sub</H1><PRE>", 0),
            0u)
      << listing;
  EXPECT_NE(listing.find("<A HREF=\"/\"> Up to higher level directory</A><BR>"), std::string::npos);
  EXPECT_NE(listing.find("<A HREF=\"/sub/notes.txt\"><IMG ALIGN=absbottom BORDER=0 SRC= \"internal-gopher-unknown\"> "
                         "notes.txt</A> "),
            std::string::npos);
  EXPECT_EQ(listing.substr(listing.size() - 8), "</PRE>\r\n");

  const std::string page = Get("/site/");
  EXPECT_EQ(page.rfind("HTTP/1.0 200 OK\r\n", 0), 0u);
  EXPECT_NE(page.find("Content-type: text/html; charset=utf-8\r\n"), std::string::npos);
  // A folder requested with its slash serves its default.html; the last 15 bytes are the 4-byte
  // blank line and the 11-byte page.
  EXPECT_EQ(page.substr(page.size() - 15), "\r\n\r\n<p>site</p>");
}

// The request arrives in pieces, with the final CR and LF sent apart. The server has to wait for
// the whole blank line and then answer exactly once.
TEST_F(HttpTest, RequestSplitIntoPiecesIsAnsweredOnce) {
  RawConnection connection(sandbox_.Port());
  ASSERT_TRUE(connection.Connected());
  for (const char* piece : {"G", "ET /a", ".txt HTTP/1.0\r\nHo", "st: x\r\n", "\r", "\n"}) {
    ASSERT_TRUE(connection.Send(piece));
    // Give each piece the chance to arrive on its own.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  const std::string reply = connection.ReadToEnd();
  EXPECT_EQ(CountOccurrences(reply, "HTTP/1.0 200 OK\r\n"), 1) << reply;
  // 7 bytes: the header block's end plus "abc".
  EXPECT_EQ(reply.substr(reply.size() - 7), "\r\n\r\nabc");
}

// Fills every one of the kMaxConnects slots, so the next connection is one too many.
TEST_F(HttpTest, TheConnectionBeyondMaxConnectsIsAnswered503AndClosed) {
  // The probe that saw the server listen has gone and given its slot back.
  std::vector<std::unique_ptr<RawConnection>> held;
  for (int i = 0; i < kMaxConnects; ++i) {
    held.push_back(std::make_unique<RawConnection>(sandbox_.Port()));
    ASSERT_TRUE(held.back()->Connected()) << i;
    // Keep the listener's short queue from overflowing, so the connections
    // reach the server in the order they were made.
    if (i % 4 == 3) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // The extra connection sends nothing; the 503 page comes from the server on its own, and then
  // the connection closes.
  RawConnection extra(sandbox_.Port());
  const std::string reply = extra.ReadToEnd();
  EXPECT_EQ(reply.rfind("HTTP/1.0 503 OK\r\n", 0), 0u) << reply;
  EXPECT_NE(reply.find("<H1>503 Server Capacity Reached</H1>"), std::string::npos);

  // The others stay open and silent; the first one is still served.
  int silent = 0;
  // An empty read means that connection has had no reply yet.
  for (auto& connection : held) silent += connection->ReadAvailable().empty() ? 1 : 0;
  EXPECT_EQ(silent, kMaxConnects);
  // The refusal must not disturb the held connections: the first one still gets its file.
  ASSERT_TRUE(held[0]->Send("GET /a.txt HTTP/1.0\r\n\r\n"));
  const std::string served = held[0]->ReadToEnd();
  EXPECT_EQ(served.substr(served.size() - 3), "abc");
  // Closes every held connection before the server is stopped.
  held.clear();

  const auto lines = StopAndReadAccessLog();
  int rejected = 0;
  // The refused connection is logged once, with an empty target and "503 0".
  for (const std::string& line : lines) rejected += line.find("] \"\" 503 0") != std::string::npos ? 1 : 0;
  EXPECT_EQ(rejected, 1);
}

TEST_F(HttpTest, CurlSeesTheReplyHeaders) {
  const fs::path headers = sandbox_.Root() / "headers.txt";
  const fs::path body = sandbox_.Root() / "body.txt";
  // -D writes the received header block to its own file, apart from the body.
  ASSERT_EQ(Curl({"-s", "-D", headers.string(), "-o", body.string(), Url("/a.txt")}), 0);
  const std::string head = ReadFile(headers);
  EXPECT_EQ(head.rfind("HTTP/1.0 200 OK\r\n", 0), 0u) << head;
  EXPECT_NE(head.find("Server: Docuvelle/1.0\r\n"), std::string::npos);
  EXPECT_NE(head.find("Content-type: text/plain; charset=utf-8\r\n"), std::string::npos);
  EXPECT_NE(head.find("Content-length: 3\r\n"), std::string::npos);
  EXPECT_EQ(ReadFile(body), "abc");
}

// Every kind of target gets a reply that curl takes as valid HTTP, for GET
// and for a HEAD probe, with the status it should have and, for HEAD, no body.
TEST_F(HttpTest, CurlAndHeadProbesGetValidRepliesForEveryKindOfTarget) {
  WriteFile(sandbox_.WebFolder() / "sub" / "notes.txt", "n");
  WriteFile(sandbox_.WebFolder() / "site" / "default.html", "<p>site</p>");
  WriteFile(sandbox_.WebFolder() / "my file.txt", "spaced");
  WriteFile(sandbox_.MainFolder() / "x.txt", "outside");
  WriteFile(sandbox_.DataFolder() / "1.ps", "%!PS\n/Helvetica findfont 20 scalefont setfont 72 700 moveto (x) show showpage\n");
  const struct {
    const char* target;
    const char* status;
  } cases[] = {
      {"/a.txt", "200"},         {"/sub/", "200"},          {"/sub", "301"},
      {"/site/", "200"},         {"/my%20file.txt", "200"}, {"/missing", "404"},
      {"/../x.txt", "401"},      {"/sub%2Fnotes.txt", "400"}, {"/searcher?start=1", "200"},
      {"/searcher?searchStr=x", "200"}, {"/searcher_1.pdfwrite", "200"}, {"/searcher_99.pdfwrite", "400"},
  };
  // Covers a file, a listing, a folder without its slash (301), a default page, a %20 name, a
  // miss, a climb out, an encoded slash (400), search pages, a view of the existing 1.ps and a
  // view of a document that does not exist (400), each by GET and by HEAD.
  for (const auto& c : cases) {
    for (const bool head : {false, true}) {
      const fs::path body = sandbox_.Root() / "body";
      // --path-as-is stops curl from collapsing "/../", so the server sees it. -w prints only the
      // status code to stdout.
      std::vector<std::string> args{"-s", "--path-as-is", "-o", body.string(), "-w", "%{http_code}"};
      if (head) args.push_back("-I");
      args.push_back(Url(c.target));
      Process curl("/usr/bin/curl", args, sandbox_.Root(), {});
      EXPECT_EQ(curl.Wait(), 0) << c.target << (head ? " HEAD" : " GET");
      EXPECT_EQ(curl.Stdout(), c.status) << c.target << (head ? " HEAD" : " GET");
      if (head) {
        // With -I the output is the header block alone, so the first blank line must be its end.
        EXPECT_EQ(ReadFile(body).find("\r\n\r\n"), ReadFile(body).size() - 4) << c.target;
      }
    }
  }
  // Followed, the folder's redirect ends at its listing.
  ASSERT_EQ(Curl({"-s", "-L", "-o", (sandbox_.Root() / "listing").string(), Url("/sub")}), 0);
  EXPECT_NE(ReadFile(sandbox_.Root() / "listing").find("Directory listing of /sub"), std::string::npos);
}

// A view is offered under the document's own name, not the request's.
TEST_F(HttpTest, ViewsAreNamedAfterTheirDocument) {
  WriteFile(sandbox_.DataFolder() / "7.ps", "%!PS\n/Helvetica findfont 20 scalefont setfont 72 700 moveto (x) show showpage\n");
  for (const auto& [target, name] : {std::pair<std::string, std::string>{"/searcher_7.pdfwrite", "7.pdf"},
                                     {"/searcher_7.tiffg4", "7.tif"}, {"/searcher_7.ps", "7.ps"}}) {
    // Making a view runs a conversion, hence the longer wait.
    const std::string reply = RawHttp(sandbox_.Port(), "GET " + target + " HTTP/1.0\r\n\r\n", std::chrono::seconds(30));
    EXPECT_NE(reply.find("\r\nContent-Disposition: inline; filename=\"" + name + "\"\r\n"), std::string::npos)
        << target << "\n" << reply.substr(0, 300);
  }
}

// Stands in for log rotation: the log is renamed, and SIGHUP must make the server create and write
// a new one without losing the line already written.
TEST_F(HttpTest, HangupReopensTheAccessLogAndKeepsEarlierLines) {
  Get("/a.txt");
  const fs::path rotated = sandbox_.MainFolder() / "zanduServer.log.1";
  fs::rename(sandbox_.AccessLog(), rotated);
  server_->Signal(SIGHUP);
  // Reopening creates the file again.
  for (int i = 0; i < 1000 && !fs::exists(sandbox_.AccessLog()); ++i) {
    // Polls for up to 10 seconds, 1000 times 10 ms.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(fs::exists(sandbox_.AccessLog()));
  Get("/missing.txt");
  const auto lines = StopAndReadAccessLog();
  const auto old = Lines(ReadFile(rotated));
  ASSERT_EQ(old.size(), 1u);
  EXPECT_NE(old[0].find("\"" + WebPath("a.txt") + "\" 200 3"), std::string::npos) << old[0];
  // The one missing-file request after the reopen gives the two lines such a request always
  // leaves.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("\" 404 0"), std::string::npos) << lines[0];
}

TEST(HttpStartup, ASecondServerOnTheSamePortShowsThePortMessageAndFails) {
  ServerSandbox first;
  auto running = first.StartServer();
  ASSERT_TRUE(running->Running()) << running->Stderr();

  ServerSandbox second;
  // A second server in its own sandbox is pointed at the port the first one holds.
  Process blocked(ServerProgram(), {"-port", std::to_string(first.Port())}, second.Root(), second.Env());
  const int status = blocked.Wait();
  EXPECT_NE(status, 0);
  EXPECT_NE(status, -1);
  EXPECT_EQ(blocked.Stderr(), std::string(kPortInUse) + "\nInitialisation failed, unable to process parameters.\n");
  const auto log = LogEntries(ReadFile(second.LogFile()));
  // The port message has to appear in the second server's log as an entry starting "2, ".
  EXPECT_NE(std::find(log.begin(), log.end(), "2, " + std::string(kPortInUse)), log.end());

  running->Signal(SIGTERM);
  EXPECT_EQ(running->Wait(), 0);
}

}  // namespace
