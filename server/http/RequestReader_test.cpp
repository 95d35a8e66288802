/*
 * Tests RequestReader fed as a socket would feed it: bytes are appended in pieces and Examine runs
 * after each piece. The tests check when a request counts as complete, which fields it yields, how
 * malformed headers end the scan, and how the limits and the buffer forecast behave.
 */
#include "server/http/RequestReader.h"

#include <gtest/gtest.h>

#include "server/http/HttpMethod.h"

using Progress = RequestReader::Progress;

namespace {

// Append before Examine, the order the reader needs: Examine only looks at bytes already stored.
Progress Feed(RequestReader& reader, const std::string& bytes) {
  reader.Append(bytes.data(), bytes.size());
  return reader.Examine();
}

}  // namespace

TEST(RequestReaderTest, CompleteOnceTheBlankLineArrivesWhereverThePiecesSplit) {
  const std::string request = "GET /a/b.txt HTTP/1.0\r\nHost: x\r\n\r\n";
  // Every cut from 1 to size - 1 leaves the final line feed in the second piece, so the first
  // piece never holds the whole blank line.
  for (std::size_t cut = 1; cut < request.size(); ++cut) {
    RequestReader reader;
    EXPECT_EQ(Feed(reader, request.substr(0, cut)), Progress::kIncomplete) << cut;
    EXPECT_EQ(Feed(reader, request.substr(cut)), Progress::kComplete) << cut;
    EXPECT_EQ(reader.Method(), kMethodGet);
    EXPECT_EQ(reader.Target(), "/a/b.txt");
    EXPECT_EQ(reader.ContentLength(), -1);
    EXPECT_EQ(reader.Body(), nullptr);
  }
}

TEST(RequestReaderTest, CompleteAtTheLastByteWhenTheRequestTricklesIn) {
  // Blank lines that begin right after a lone CR or LF must not be missed
  // nor found early when every byte arrives on its own.
  // Lines may also end with a bare line feed.
  for (const std::string request : {"GET /t HTTP/1.0\r\nA: \r\r\nB: \r\r\n\r\n", "GET /t HTTP/1.0\r\n\r\n", "\r\n\r\n",
                                    "GET /t HTTP/1.0\nA: b\n\n", "GET /t HTTP/1.0\r\nA: b\n\r\n", "\n\n"}) {
    RequestReader reader;
    // All bytes but the last arrive alone. Each search restarts three bytes back, so a blank line
    // that began before the new byte is still found.
    for (std::size_t i = 0; i + 1 < request.size(); ++i) {
      ASSERT_EQ(Feed(reader, request.substr(i, 1)), Progress::kIncomplete) << i << " of " << request;
    }
    EXPECT_EQ(Feed(reader, request.substr(request.size() - 1)), Progress::kComplete) << request;
  }
}

TEST(RequestReaderTest, WaitsForTheWholeBodyOfContentLength) {
  RequestReader reader;
  // Five of the ten body bytes come with the headers, and the header name matches in any letter
  // case.
  EXPECT_EQ(Feed(reader, "POST /indexer?title=T HTTP/1.0\r\ncOnTeNt-LeNgTh: 10\r\n\r\n01234"), Progress::kIncomplete);
  EXPECT_EQ(Feed(reader, "5678"), Progress::kIncomplete);
  // Bytes past the tenth body byte do not hold completion back.
  EXPECT_EQ(Feed(reader, "9EXTRA"), Progress::kComplete);
  EXPECT_EQ(reader.Method(), kMethodPost);
  EXPECT_EQ(reader.ContentLength(), 10);
  ASSERT_NE(reader.Body(), nullptr);
  EXPECT_EQ(std::string(reader.Body(), 10), "0123456789");
  reader.Release();
  EXPECT_EQ(reader.Body(), nullptr);
  EXPECT_FALSE(reader.HasBuffer());
}

TEST(RequestReaderTest, MalformedOrUnseenContentLengthEndsReading) {
  struct Case {
    const char* request;
    int contentLength;
  } cases[] = {
      {"POST / HTTP/1.0\r\nContent-length : 5\r\n\r\n", -1},           // blank before the colon
      {"POST / HTTP/1.0\r\nContent-length: 5x\r\n\r\n", -1},
      {"POST / HTTP/1.0\r\nContent-length: -5\r\n\r\n", -1},
      {"POST / HTTP/1.0\r\nContent-length: 2147483648\r\n\r\n", -1},   // does not fit 32 bits
      {"POST / HTTP/1.0\r\nContent-length: 99999999999999999999\r\n\r\n", -1},
      {"POST / HTTP/1.0\r\nContent-length:\r\n\r\n", -1},              // the value is missing
      {"POST / HTTP/1.0\r\nContent-length: 0\r\n\r\n", 0},
      {"POST / HTTP/1.0\r\nContent-length: 0002\r\n\r\nab", 2},
  };
  // Each malformed value ends the scan with kComplete and leaves ContentLength at -1. The last two
  // cases show that zero and leading zeros are taken.
  for (const Case& c : cases) {
    RequestReader reader;
    EXPECT_EQ(Feed(reader, c.request), Progress::kComplete) << c.request;
    EXPECT_EQ(reader.ContentLength(), c.contentLength) << c.request;
  }
}

TEST(RequestReaderTest, ContentLengthBeyondTheLimitIsTooLarge) {
  RequestReader reader(1000);
  // The announced length alone decides: the body offset plus 2000 passes the limit of 1000 before
  // any body byte has arrived.
  EXPECT_EQ(Feed(reader, "POST / HTTP/1.0\r\nContent-length: 2000\r\n\r\n"), Progress::kTooLarge);
  RequestReader big;
  EXPECT_EQ(Feed(big, "POST / HTTP/1.0\r\nContent-length: 2147483647\r\n\r\n"), Progress::kTooLarge);
}

TEST(RequestReaderTest, FitsGuardsTheBufferLimit) {
  RequestReader reader(10);
  EXPECT_TRUE(reader.Fits(10));
  reader.Append("123456", 6);
  // 6 + 4 = 10 stays within the limit of 10; 6 + 5 = 11 does not.
  EXPECT_TRUE(reader.Fits(4));
  EXPECT_FALSE(reader.Fits(5));
}

TEST(RequestReaderTest, BasicCredentials) {
  RequestReader reader;
  // "user:pa:ss" in Base64, then a Content-length that is still seen.
  EXPECT_EQ(Feed(reader, "GET / HTTP/1.0\r\nauthorization: basic dXNlcjpwYTpzcw==\r\nContent-length: 1\r\n\r\n"),
            Progress::kIncomplete);
  EXPECT_EQ(reader.User(), "user");
  EXPECT_EQ(reader.Password(), "pa:ss");
  EXPECT_EQ(reader.ContentLength(), 1);
}

TEST(RequestReaderTest, BadCredentialsEndTheScanWithoutThem) {
  const std::string oversized(400, 'A');
  for (const std::string& credentials :
       {std::string("Digest abc"), std::string("Basic dXNlcg=="), std::string("Basic d*Nl"),
        std::string("Basic ") + oversized, std::string("Basic")}) {
    // With Basic alone, the next token, Content-length:, is taken as the credentials. In every
    // case the scan stops at the Authorization line, so the later Content-length is never read.
    RequestReader reader;
    EXPECT_EQ(Feed(reader, "GET / HTTP/1.0\r\nAuthorization: " + credentials + "\r\nContent-length: 9\r\n\r\n"),
              Progress::kComplete)
        << credentials;
    EXPECT_EQ(reader.User(), "");
    EXPECT_EQ(reader.ContentLength(), -1) << credentials;
  }
}

TEST(RequestReaderTest, RequestLineEdges) {
  {
    RequestReader reader;  // leading non-letters are skipped; unknown method
    // The skip passes the line break, the digits and the blank, and stops at the B.
    EXPECT_EQ(Feed(reader, "\r\n12 BREW /pot\r\n\r\n"), Progress::kComplete);
    EXPECT_EQ(reader.Method(), kMethodUnknown);
    EXPECT_EQ(reader.Target(), "/pot");
  }
  {
    RequestReader reader;  // no target
    // Without a target the method is still stored, but RequestLineSeen stays false.
    EXPECT_EQ(Feed(reader, "head\r\n\r\n"), Progress::kComplete);
    EXPECT_EQ(reader.Method(), kMethodHead);
    EXPECT_FALSE(reader.RequestLineSeen());
  }
  {
    RequestReader reader;  // backslashes are ordinary characters
    EXPECT_EQ(Feed(reader, "GET /a\\b HTTP/1.0\r\n\r\n"), Progress::kComplete);
    EXPECT_EQ(reader.Target(), "/a\\b");
  }
  {
    RequestReader reader;  // a NUL ends the text as in a C string
    // The explicit length keeps the embedded NUL. The blank line is still found in the received
    // bytes, but the header scan stops at the NUL, so the target is cut and Content-length goes
    // unread.
    EXPECT_EQ(Feed(reader, std::string("GET /a\0b HTTP/1.0\r\nContent-length: 3\r\n\r\n", 41)), Progress::kComplete);
    EXPECT_EQ(reader.Target(), "/a");
    EXPECT_EQ(reader.ContentLength(), -1);
  }
}

TEST(RequestReaderTest, MethodsInAnyCase) {
  struct Case {
    const char* name;
    int code;
  } cases[] = {{"get", 1}, {"Post", 2}, {"HEAD", 3}, {"put", 4}, {"delete", 5},
               {"LINK", 6}, {"unlink", 7}, {"OPTIONS", 0}, {"GETS", 0}};
  for (const Case& c : cases) EXPECT_EQ(MethodCode(c.name), c.code) << c.name;
}

TEST(RequestReaderTest, NothingReceivedIsIncomplete) {
  RequestReader reader;
  EXPECT_EQ(reader.Examine(), Progress::kIncomplete);
}

// The connection limit is checked against the buffer's size once grown, so
// the forecast must be what the append then takes: doubling, then the
// whole request once its length is known.
TEST(RequestReaderTest, HeldAfterForecastsTheBufferAnAppendTakes) {
  // Worked through: the 50-byte head takes 51 bytes, and the first body piece takes exactly the
  // 40051 it needs. The second piece doubles that to 80102. The third would double to 160204 but
  // is held to the 120051 it needs, because the announced request is smaller than that.
  RequestReader reader;
  const std::string head = "POST /indexer HTTP/1.0\r\nContent-length: 100000\r\n\r\n";
  const std::string body(40000, 'b');
  for (const std::string* piece : {&head, &body, &body, &body}) {
    const std::size_t expected = reader.HeldAfter(piece->size());
    reader.Append(piece->data(), piece->size());
    reader.Examine();
    EXPECT_EQ(reader.Held(), expected);
    EXPECT_LE(reader.Held(), head.size() + 100000 + 1 + body.size());
  }
}
