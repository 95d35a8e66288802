/*
 * Tests address parsing over a table of valid and invalid URLs, query encoding of reserved
 * characters and UTF-8 bytes, reply reading for a stored document and for a refusal, and that a
 * port with nothing listening gives "server unreachable".
 */
#include "submit/ArchiveClient.h"

#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"

namespace {

TEST(ArchiveClientTest, ServerUrls) {
  const struct {
    std::string url;
    bool valid;
    std::string host, port, base;
  } cases[] = {
      {"http://localhost:8080", true, "localhost", "8080", ""},
      {"http://archive.example/", true, "archive.example", "80", ""},
      {"http://10.0.0.2:81/docs/", true, "10.0.0.2", "81", "/docs"},
      {"https://x", false, "", "", ""},
      {"localhost:8080", false, "", "", ""},
      {"http://:80", false, "", "", ""},
      {"http://host:port", false, "", "", ""},
  };
  // ASSERT stops the test at the first URL whose validity is wrong, so the fields are only read
  // from an address that was parsed.
  for (const auto& each : cases) {
    const std::optional<ServerAddress> address = ServerAddress::Parse(each.url);
    ASSERT_EQ(address.has_value(), each.valid) << each.url;
    if (!address) continue;
    EXPECT_EQ(address->host, each.host);
    EXPECT_EQ(address->port, each.port);
    EXPECT_EQ(address->basePath, each.base);
  }
}

TEST(ArchiveClientTest, TitlesAreEncodedForTheQuery) {
  // Blanks become "+", and "&", "=" and "/" become their %XX forms, so they cannot split or end
  // the query.
  EXPECT_EQ(ArchiveClient::QueryEncode("Q3 report & plan=1/2"), "Q3+report+%26+plan%3D1%2F2");
  // Each of the two UTF-8 bytes of the accented letter is encoded on its own.
  EXPECT_EQ(ArchiveClient::QueryEncode("caf\xC3\xA9"), "caf%C3%A9");
}

TEST(ArchiveClientTest, RepliesGiveTheIdAndAnAbsoluteLinkOrTheRefusal) {
  // The link after "by going to the URL " is relative; the outcome's link must begin with the
  // server URL given here.
  const SubmitOutcome stored = ArchiveClient::ReadReply(
      "HTTP/1.0 200 OK\r\nContent-type: text/plain\r\n\r\nDocument has been indexed and stored\r\nDocument Id: 12\r\n"
      "You can find this document by going to the URL searcher?searchStr=12&SubmitSearch=Search&searchType=Document+ID\r\n",
      "http://h:8080");
  EXPECT_TRUE(stored.stored);
  EXPECT_EQ(stored.documentId, 12);
  EXPECT_EQ(stored.searchLink, "http://h:8080/searcher?searchStr=12&SubmitSearch=Search&searchType=Document+ID");

  // A refusal is decided on the status line alone; the body is never read.
  const SubmitOutcome refused = ArchiveClient::ReadReply("HTTP/1.0 500 Server Error\r\n\r\n<html>", "http://h:8080");
  EXPECT_FALSE(refused.stored);
  EXPECT_EQ(refused.failure, "refused by the server (HTTP 500 Server Error)");
}

TEST(ArchiveClientTest, NobodyListeningIsUnreachable) {
  const int port = testsupport::FreePort();
  const SubmitOutcome outcome = ArchiveClient(*ServerAddress::Parse("http://127.0.0.1:" + std::to_string(port)))
                                    .Submit("t", "%!PS\n");
  EXPECT_FALSE(outcome.stored);
  // Only the prefix is compared, because the system's error text that follows can vary.
  EXPECT_EQ(outcome.failure.rfind("server unreachable at http://127.0.0.1:", 0), 0u) << outcome.failure;
}

}  // namespace
