/*
 * Exercises the HTTP client connection end to end over a loopback socket: each test writes files
 * into the web folder, sends raw request bytes through the fixture's Exchange or a RawConnection,
 * and compares the reply and the closed access log byte for byte. RecordingDispatcher stands in
 * for the request router, so the tests can see which targets reached it, what parameters and body
 * a "searcher" request carried, and what it answered. Replies carry a fixed Date header, which is
 * why ReplyHeader can build the expected text in full.
 */
#include "server/http/CClient.h"

#include <gtest/gtest.h>

#include <map>

#include "server/http/CannedPage.h"
#include "server/http/RequestRouter.h"
#include "server/shell/WindowMessages.h"
#include "tests/support/LoopbackServerFixture.h"

using loopbacktest::LoopbackServerTest;
using testsupport::CountOccurrences;
using testsupport::RawConnection;
using testsupport::SetModified;
using testsupport::WriteFile;

namespace {

// The content type that HTML replies, listings, redirects and canned pages all carry.
constexpr const char* kHtml = "text/html; charset=utf-8";

// Builds the header lines every reply starts with, but not the blank line that ends them. The
// status text is "OK" whatever the code, so a 404 or 503 expected reply also reads "OK".
std::string ReplyHeader(int code, const std::string& type) {
  return "HTTP/1.0 " + std::to_string(code) + " OK\r\nDate: Tue, 14 Nov 2023 22:13:20 GMT\r\n"
         "Server: Docuvelle/1.0\r\nMIME-version: 1.0\r\nContent-type: " + type + "\r\n";
}

// The whole expected reply for an error page: the HTML header, the blank line, then CannedPage for
// the same code and argument.
std::string CannedReply(int code, const std::string& argument) {
  return ReplyHeader(code, kHtml) + "\r\n" + CannedPage(code, argument);
}

// A dispatcher that takes "searcher" requests and records what it saw.
class RecordingDispatcher : public RequestRouter {
 public:
  // Records every target before looking at the handler name, so targets shows whether routing
  // reached the dispatcher at all, even for requests it declines by returning false.
  bool Dispatch(const std::string& target, HttpRequest& request) override {
    targets.push_back(target);
    if (!request.IsHandlerName("searcher")) return false;
    // Asks for "SEARCHSTR" while a query may spell it "SearchStr", so a hit shows that GetParam
    // matches names regardless of case.
    for (const char* name : {"SEARCHSTR", "x", "title", "q"}) {
      if (const std::string* value = request.GetParam(name)) params[name] = *value;
    }
    contentLength = request.GetContentLength();
    // Copies the body only when there is one and the length is not negative; a request with no
    // Content-Length reports -1 and leaves body empty.
    if (request.GetBody() != nullptr && contentLength >= 0) body.assign(request.GetBody(), contentLength);
    // The ".txt" argument picks the plain text type by extension, just as for files; the test
    // expects the reply "\r\n" then "handled" after the header.
    request.SendReplyHeader(200, ".txt");
    request.SendData("\r\n");
    request.SendData("handled");
    return true;
  }
  std::vector<std::string> targets;
  std::map<std::string, std::string> params;
  // Starts at -2 so that a test can tell "handler never ran" from the -1 a request without a
  // length reports.
  int contentLength = -2;
  std::string body;
};

// The fixture hands dispatcher_ to the server through the Dispatcher override, so every test's
// requests pass through it first.
class CClientTest : public LoopbackServerTest {
 protected:
  RequestRouter* Dispatcher() override { return &dispatcher_; }
  RecordingDispatcher dispatcher_;
};

}  // namespace

// The file's modification time is pinned, so Last-modified is fixed; its spacing is pinned too.
// Content-length 10 is the length of "%PDF hello", and the upper-case ".PDF" still maps to
// application/pdf.
TEST_F(CClientTest, FileReplyHeaderBlockByteForByte) {
  WriteFile(WebFolder() / "x.PDF", "%PDF hello");
  SetModified(WebFolder() / "x.PDF", 946684800);
  EXPECT_EQ(Exchange("GET /x.PDF HTTP/1.0\r\n\r\n"),
            ReplyHeader(200, "application/pdf") +
                "Last-modified: Sat, 01 Jan 2000 00:00:00  GMT\r\nContent-length: 10\r\n\r\n%PDF hello");
}

// The type comes from the last extension only and ignores case: "c.tar.GIF" is an image, while
// ".doc" and a name with no extension fall back to octet-stream.
TEST_F(CClientTest, ContentTypeByExtension) {
  struct Case {
    const char* name;
    const char* type;
  } cases[] = {{"a.doc", "application/octet-stream"}, {"b.txt", "text/plain; charset=utf-8"}, {"s.css", "text/css; charset=utf-8"},
               {"noextension", "application/octet-stream"}, {"c.tar.GIF", "image/gif"}};
  for (const Case& c : cases) {
    WriteFile(WebFolder() / c.name, "x");
    const std::string reply = Exchange(std::string("GET /") + c.name + " HTTP/1.0\r\n\r\n");
    EXPECT_NE(reply.find(std::string("\r\nContent-type: ") + c.type + "\r\n"), std::string::npos) << c.name;
  }
}

TEST_F(CClientTest, LargeFileArrivesWholeAndTheAccessLogCountsIt) {
  // One byte more than 250000, so a reply cut at a round buffer size shows up as a mismatch.
  std::string content(250001, '\0');
  // Every byte differs from its neighbours and some are NUL, so a transfer that stops at a zero
  // byte, reorders pieces or repeats a block fails the comparison.
  for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 7 % 251);
  WriteFile(WebFolder() / "big.ps", content);
  const std::string reply = Exchange("GET /big.ps HTTP/1.0\r\n\r\n");
  // The body starts after the first blank line; headers never contain one, so this is the
  // header/body boundary.
  const std::size_t bodyStart = reply.find("\r\n\r\n") + 4;
  EXPECT_NE(reply.find("Content-length: 250001\r\n"), std::string::npos);
  EXPECT_TRUE(reply.substr(bodyStart) == content);
  const std::string log = ClosedAccessLog();
  // The access log names the file under the web folder and counts all 250001 bytes sent.
  EXPECT_NE(log.find("/webdocs/big.ps\" 200 250001\n"), std::string::npos) << log;
}

// The page names the request target, never where the server keeps files.
TEST_F(CClientTest, MissingFileGetsThe404PageAndTwoAccessLogLines) {
  // The path on disk, which appears only in the access log, never in the page sent back.
  const std::string filePath = WebFolder().string() + "/nope.html";
  EXPECT_EQ(Exchange("GET /nope.html HTTP/1.0\r\n\r\n"), CannedReply(404, "/nope.html"));
  const std::string log = ClosedAccessLog();
  // The first log line including its '\n'; the next check shows the log holds exactly that line
  // twice and nothing else.
  const std::string line = log.substr(0, log.find('\n') + 1);
  EXPECT_EQ(log, line + line);
  EXPECT_NE(line.find("\"" + filePath + "\" 404 0\n"), std::string::npos) << line;
  // Each line opens with the loopback peer address, then two dashes and the bracketed time.
  EXPECT_EQ(line.rfind("127.0.0.1 - - [", 0), 0u);
}

// HEAD gets what GET gets, without the body: files, listings, pages.
TEST_F(CClientTest, HeadIsAnsweredAsGetWithoutTheBody) {
  WriteFile(WebFolder() / "a.txt", "abc");
  WriteFile(WebFolder() / "sub" / "f.txt", "f");
  // Covers a file, a listing, a missing file, a handled request and a redirect, each sent as GET
  // and then as HEAD on a fresh connection.
  for (const char* target : {"/a.txt", "/sub/", "/nope", "/searcher?q=1", "/sub"}) {
    const std::string get = Exchange(std::string("GET ") + target + " HTTP/1.0\r\n\r\n");
    const std::string head = Exchange(std::string("HEAD ") + target + " HTTP/1.0\r\n\r\n");
    // HEAD must equal the GET reply cut after its blank line, so the headers, Content-length
    // included, are identical.
    EXPECT_EQ(head, get.substr(0, get.find("\r\n\r\n") + 4)) << target;
  }
  // At least one answer is logged as 200 with 0 bytes, which is what a HEAD of an existing file
  // records.
  EXPECT_NE(ClosedAccessLog().find("\" 200 0\n"), std::string::npos);
}

TEST_F(CClientTest, RefusedPathsGetTheBare401) {
  WriteFile(WebFolder().parent_path() / "x.txt", "outside");
  WriteFile(WebFolder() / "config.cfg", "secret");
  WriteFile(WebFolder() / "sub" / "config.cfg", "secret");
  // Paths that climb out of the web folder, a config.cfg at any depth and a target starting with
  // two slashes all get the same bare status line, with no header lines and no page.
  for (const char* target : {"/../x.txt", "/config.cfg", "/sub/config.cfg", "/sub/../../x.txt", "//etc/passwd"}) {
    EXPECT_EQ(Exchange(std::string("GET ") + target + " HTTP/1.0\r\n\r\n"), "HTTP/1.0 401 Unauthorized\r\n\r\n")
        << target;
  }
  // Whether a path outside exists is not told: it is refused all the same.
  EXPECT_EQ(Exchange("GET /../missing.txt HTTP/1.0\r\n\r\n"), "HTTP/1.0 401 Unauthorized\r\n\r\n");
  // The access log records what was sent.
  const std::string log = ClosedAccessLog();
  // Five targets from the loop plus the missing outside file make six 401 entries, each logged
  // with 0 bytes.
  EXPECT_EQ(CountOccurrences(log, "\" 401 0\n"), 6) << log;
  // No refused target was served by any route, so no 200 appears.
  EXPECT_EQ(CountOccurrences(log, "\" 200 "), 0) << log;
}

TEST_F(CClientTest, AFolderWithoutItsSlashIsRedirected) {
  WriteFile(WebFolder() / "sub" / "f.txt", "f");
  // The slash is added before the query, which is kept: "/sub?x=1" becomes "/sub/?x=1" in both
  // Location and the link.
  EXPECT_EQ(Exchange("GET /sub?x=1 HTTP/1.0\r\n\r\n"),
            ReplyHeader(301, kHtml) + "Location: /sub/?x=1\r\n\r\n<A HREF=\"/sub/?x=1\">/sub/?x=1</A>\r\n");
  // The log records the folder path with its query as asked, with status 301.
  EXPECT_NE(ClosedAccessLog().find("/webdocs/sub?x=1\" 301 0\n"), std::string::npos);
}

TEST_F(CClientTest, DirectoryListingIsAPageWithAnUpLink) {
  WriteFile(WebFolder() / "sub" / "f.txt", "f");
  const std::string reply = Exchange("GET /sub/ HTTP/1.0\r\n\r\n");
  // The title names the folder without its trailing slash, and the page begins right after the
  // header's blank line.
  EXPECT_EQ(reply.rfind(ReplyHeader(200, kHtml) + "\r\n<TITLE>Directory listing of /sub</TITLE>", 0), 0u) << reply;
  // The up link of "/sub/" points at the parent folder, here the web root.
  EXPECT_NE(reply.find("<A HREF=\"/\"> Up to higher level directory</A><BR>"), std::string::npos);
  EXPECT_NE(reply.find("<A HREF=\"/sub/f.txt\">"), std::string::npos);
}

TEST_F(CClientTest, DirectoryWithDefaultPageServesThePage) {
  WriteFile(WebFolder() / "site" / "default.html", "<p>home</p>");
  const std::string reply = Exchange("GET /site/ HTTP/1.0\r\n\r\n");
  EXPECT_EQ(reply.rfind(ReplyHeader(200, kHtml), 0), 0u);
  // The last 11 bytes are the page "<p>home</p>" itself, so default.html was sent instead of a
  // listing.
  EXPECT_EQ(reply.substr(reply.size() - 11), "<p>home</p>");
}

// A name is decoded once from the target, its query left aside; what it
// cannot name (an encoded slash, a NUL) is a bad request; hidden files and
// what is neither file nor folder are not there.
TEST_F(CClientTest, TargetsAreDecodedOnceAndOnlyPlainFilesServed) {
  WriteFile(WebFolder() / "my file.txt", "spaced");
  WriteFile(WebFolder() / "%41.txt", "percent");
  WriteFile(WebFolder() / ".hidden", "secret");
  WriteFile(WebFolder() / "sub" / ".git" / "config", "secret");
  // A named pipe: neither a plain file nor a folder, so it must not be served.
  testsupport::MakeFifo(WebFolder() / "pipe");
  const struct {
    const char* target;
    const char* replyStart;
    const char* replyEnd;
  } cases[] = {
      {"/my%20file.txt", "HTTP/1.0 200", "spaced"},
      {"/my%20file.txt?x=1&y", "HTTP/1.0 200", "spaced"},
      {"/%2541.txt", "HTTP/1.0 200", "percent"},
      {"/sub%2Fx", "HTTP/1.0 400", "</BODY>\r\n"},
      {"/a%00b", "HTTP/1.0 400", "</BODY>\r\n"},
      {"/.hidden", "HTTP/1.0 404", "</BODY>\r\n"},
      {"/sub/.git/config", "HTTP/1.0 404", "</BODY>\r\n"},
      {"/pipe", "HTTP/1.0 404", "</BODY>\r\n"},
  };
  for (const auto& c : cases) {
    const std::string reply = Exchange(std::string("GET ") + c.target + " HTTP/1.0\r\n\r\n");
    EXPECT_EQ(reply.rfind(c.replyStart, 0), 0u) << c.target << "\n" << reply;
    EXPECT_EQ(reply.substr(reply.size() - std::string(c.replyEnd).size()), c.replyEnd) << c.target;
  }
  // The root listing leaves out hidden entries, so ".hidden" is not even named.
  EXPECT_EQ(Exchange("GET / HTTP/1.0\r\n\r\n").find("hidden"), std::string::npos);
}

// A default page that is a link out of the web folder is refused like the
// file it points to.
TEST_F(CClientTest, ADefaultPageLinkedOutOfTheWebFolderIsNotServed) {
  WriteFile(WebFolder().parent_path() / "outside.html", "secret");
  std::filesystem::create_directories(WebFolder() / "sub");
  // The link lives inside the web folder but points at a file outside it.
  std::filesystem::create_symlink(WebFolder().parent_path() / "outside.html", WebFolder() / "sub" / "default.html");
  // Both the folder request, which would pick default.html, and the direct request must keep the
  // outside file's content out of the reply.
  for (const char* target : {"/sub/", "/sub/default.html"}) {
    EXPECT_EQ(Exchange(std::string("GET ") + target + " HTTP/1.0\r\n\r\n").find("secret"), std::string::npos)
        << target;
  }
}

TEST_F(CClientTest, WebRootListsItselfUntilItHasADefaultPage) {
  WriteFile(WebFolder() / "a.txt", "a");
  const std::string listing = Exchange("GET / HTTP/1.0\r\n\r\n");
  EXPECT_NE(listing.find("\r\n\r\n<TITLE>Directory listing of /</TITLE>"), std::string::npos);
  // The web root has no parent to go up to, so its listing has no up link.
  EXPECT_EQ(listing.find("Up to higher level"), std::string::npos);
  EXPECT_NE(listing.find("<A HREF=\"/a.txt\">"), std::string::npos);

  WriteFile(WebFolder() / "default.html", "root page");
  const std::string page = Exchange("GET / HTTP/1.0\r\n\r\n");
  EXPECT_EQ(page.rfind(ReplyHeader(200, kHtml), 0), 0u);
  // 13 bytes: the blank line's four and "root page"'s nine, so the default page replaced the
  // listing once it existed.
  EXPECT_EQ(page.substr(page.size() - 13), "\r\n\r\nroot page");
}

TEST_F(CClientTest, RequestInSeveralPiecesIsAnsweredOnce) {
  WriteFile(WebFolder() / "a.txt", "abc");
  RawConnection connection(Port());
  // Waits until the server has accepted the connection, so the client pointer below exists before
  // the first piece is sent.
  Pump([&] { return document_->ClientCount() == 1; });
  ASSERT_EQ(document_->ClientCount(), 1u);
  // Used only while the client is alive: the Pump predicate tests ClientCount() == 0 first and so
  // skips ReceivedBytes once the client is gone.
  const CClient* client = document_->Clients().front().get();
  // The pieces add up to the 23 bytes of the request, and the blank line is split across the last
  // three pieces, so the end of the headers must be found across reads.
  const std::vector<std::string> pieces = {"GE", "T /a.t", "xt HTTP/1.0\r", "\n\r", "\n"};
  std::size_t sent = 0;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    ASSERT_TRUE(connection.Send(pieces[i]));
    sent += pieces[i].size();
    // The client is gone once the last piece completed the request.
    Pump([&] { return document_->ClientCount() == 0 || client->ReceivedBytes() == sent; });
    if (i + 1 < pieces.size()) {
      // No reply may start until the request is complete.
      EXPECT_EQ(connection.ReadAvailable(), "") << i;
    }
  }
  const std::string reply = ReadToEnd(connection);
  // Several partial reads must still produce exactly one reply.
  EXPECT_EQ(CountOccurrences(reply, "HTTP/1.0 200 OK"), 1);
  EXPECT_EQ(reply.substr(reply.size() - 7), "\r\n\r\nabc");
}

// Clients that end lines with a bare line feed, and clients that wait for
// "100 Continue" before their body, are served at once.
TEST_F(CClientTest, BareLineFeedsAndExpectContinue) {
  WriteFile(WebFolder() / "a.txt", "abc");
  // A bare LF after the request line, a header ended by a bare LF, and CRLF followed by a lone LF
  // all end the headers.
  for (const char* request : {"GET /a.txt HTTP/1.0\n\n", "GET /a.txt HTTP/1.0\nHost: x\n\n", "GET /a.txt HTTP/1.0\r\n\n"}) {
    const std::string reply = Exchange(request);
    EXPECT_EQ(reply.substr(reply.size() - 3), "abc") << request;
  }
  RawConnection connection(Port());
  // An HTTP/1.1 client that sends only headers and waits; without the interim answer it would
  // never send its five body bytes.
  ASSERT_TRUE(connection.Send("POST /searcher?q=1 HTTP/1.1\r\nContent-Length: 5\r\nExpect: 100-continue\r\n\r\n"));
  std::string interim;
  Pump([&] {
    interim += connection.ReadAvailable();
    return !interim.empty();
  });
  // The interim line uses HTTP/1.1 and comes alone, before any final reply.
  EXPECT_EQ(interim, "HTTP/1.1 100 Continue\r\n\r\n");
  ASSERT_TRUE(connection.Send("hello"));
  // The final reply itself is HTTP/1.0, and the dispatcher received the body sent after the
  // interim line.
  EXPECT_EQ(ReadToEnd(connection), ReplyHeader(200, "text/plain; charset=utf-8") + "\r\nhandled");
  EXPECT_EQ(dispatcher_.body, "hello");
}

TEST_F(CClientTest, BytesAfterACompleteRequestAreIgnored) {
  WriteFile(WebFolder() / "a.txt", "abc");
  WriteFile(WebFolder() / "b.txt", "def");
  const std::string reply =
      Exchange("GET /a.txt HTTP/1.0\r\n\r\nGET /b.txt HTTP/1.0\r\n\r\n" + std::string(100000, 'z'));
  // Only the first request is answered and the connection then closes, so the second never runs.
  EXPECT_EQ(CountOccurrences(reply, "HTTP/1.0"), 1);
  EXPECT_EQ(reply.substr(reply.size() - 3), "abc");
}

// The router gets the target raw, while parameter values are decoded: '+' becomes a space and
// "%21" becomes '!'.
TEST_F(CClientTest, QueryStringReachesTheHandlerDecoded) {
  EXPECT_EQ(Exchange("GET /searcher?SearchStr=a+b%21&x HTTP/1.0\r\n\r\n"),
            ReplyHeader(200, "text/plain; charset=utf-8") + "\r\nhandled");
  ASSERT_EQ(dispatcher_.targets.size(), 1u);
  EXPECT_EQ(dispatcher_.targets[0], "/searcher?SearchStr=a+b%21&x");
  EXPECT_EQ(dispatcher_.params["SEARCHSTR"], "a b!");
  ASSERT_EQ(dispatcher_.params.count("x"), 1u);
  // A name with no '=' is still present, with an empty value.
  EXPECT_EQ(dispatcher_.params["x"], "");
  // A GET with no Content-Length reports -1, not the -2 the recorder starts with.
  EXPECT_EQ(dispatcher_.contentLength, -1);
}

TEST_F(CClientTest, HandlerSeesTheBodyOfAPost) {
  Exchange("POST /searcher?title=T%2 HTTP/1.0\r\nContent-Length: 5\r\n\r\nhello");
  // "%2" lacks its second hex digit and stays as sent instead of being dropped or decoded.
  EXPECT_EQ(dispatcher_.params["title"], "T%2");
  EXPECT_EQ(dispatcher_.contentLength, 5);
  EXPECT_EQ(dispatcher_.body, "hello");
}

TEST_F(CClientTest, PostNoHandlerTakesGetsThe404NamingTheTarget) {
  // Nothing handles "/upload" and no such file exists, so the 404 page names the target with its
  // query.
  EXPECT_EQ(Exchange("POST /upload?x=1 HTTP/1.0\r\nContent-length: 2\r\n\r\nab"), CannedReply(404, "/upload?x=1"));
}

TEST_F(CClientTest, OversizedRequestGetsThe400PageAndIsClosed) {
  // The declared length is too large, so the request is refused with the 400 page before any body
  // is awaited; the page names no target.
  EXPECT_EQ(Exchange("POST /upload HTTP/1.0\r\nContent-length: 2000000000\r\n\r\nab"), CannedReply(400, ""));
  const std::string log = ClosedAccessLog();
  EXPECT_EQ(CountOccurrences(log, "\n"), 1);
  EXPECT_NE(log.find("/webdocs/upload\" 400 0\n"), std::string::npos) << log;
  // The refusal happens before routing: the dispatcher never saw the target.
  EXPECT_TRUE(dispatcher_.targets.empty());
}

TEST_F(CClientTest, MalformedRequestsAreAnsweredWithoutHarm) {
  // A method of NUL bytes is not a known method: 405, and no target to name.
  EXPECT_EQ(Exchange(std::string("\0\0\0\r\n\r\n", 7)), CannedReply(405, ""));
  // A method alone with no target is routed as an empty name and found nowhere.
  EXPECT_EQ(Exchange("GET\r\n\r\n"), CannedReply(404, ""));  // no target: nothing of that name
  // An unknown method gets 405 naming the target.
  EXPECT_EQ(Exchange("BREW /pot HTTP/1.0\r\n\r\n"), CannedReply(405, "/pot"));
  const std::string longTarget = "/" + std::string(5000, '<');
  const std::string reply = Exchange("GET " + longTarget + " HTTP/1.0\r\n\r\n");
  EXPECT_EQ(reply.rfind("HTTP/1.0 404 OK\r\n", 0), 0u);
  // A 5000-character target is named in the 404 page, but the body stays within kCannedPageLimit
  // bytes.
  EXPECT_LE(reply.size() - reply.find("\r\n\r\n") - 4, kCannedPageLimit);
}

TEST_F(CClientTest, BusyMessageBeforeTheKillSocketMessage) {
  WriteFile(WebFolder() / "a.txt", "a");
  Exchange("GET /a.txt HTTP/1.0\r\n\r\n");
  // The window gets exactly two messages for an answered request, busy first and kill-socket
  // second.
  ASSERT_EQ(window_->messages.size(), 2u);
  EXPECT_EQ(window_->messages[0].first, kMsgBusy);
  EXPECT_EQ(window_->messages[1].first, kMsgKillSocket);
  // Both messages carry the same second value, the one that identifies the client.
  EXPECT_EQ(window_->messages[0].second, window_->messages[1].second);
  // The kill-socket message closed the client, emptying the list.
  EXPECT_EQ(document_->ClientCount(), 0u);
}
