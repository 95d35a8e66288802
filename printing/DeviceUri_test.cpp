/*
 * Checks DeviceUri::Parse against a table of URIs. Each accepted case compares ServerUrl with the
 * expected text, and each refused case, marked by a null serverUrl, expects no result.
 */
#include "printing/DeviceUri.h"

#include <gtest/gtest.h>

namespace printing {
namespace {

struct UriCase {
  const char* uri;
  const char* serverUrl;  // nullptr: refused
};

class DeviceUriTest : public ::testing::TestWithParam<UriCase> {};

TEST_P(DeviceUriTest, NamesTheArchiveServer) {
  const UriCase& c = GetParam();
  const std::optional<DeviceUri> uri = DeviceUri::Parse(c.uri);
  if (c.serverUrl == nullptr) {
    // The streamed ServerUrl is evaluated only when the check fails, that is, when a URI meant to
    // be refused was parsed, and it shows what that URI became.
    EXPECT_FALSE(uri.has_value()) << uri->ServerUrl();
  } else {
    ASSERT_TRUE(uri.has_value());
    EXPECT_EQ(uri->ServerUrl(), c.serverUrl);
  }
}

// Accepted cases cover scheme case, a trailing path, the default port, user information, an IPv6
// literal and the top port. Refused ones cover empty hosts, port 0 and 65536, non-digit or empty
// ports, an unclosed bracket and foreign schemes.
INSTANTIATE_TEST_SUITE_P(
    Uris, DeviceUriTest,
    ::testing::Values(UriCase{"docuvelle://localhost:8080", "http://localhost:8080"},
                      UriCase{"DocuVelle://archive.example:80/", "http://archive.example:80"},
                      UriCase{"docuvelle://10.0.0.7", "http://10.0.0.7:80"},
                      UriCase{"docuvelle://someone@archive:8080/queue?x=1", "http://archive:8080"},
                      UriCase{"docuvelle://[::1]:8080", "http://[::1]:8080"},
                      UriCase{"docuvelle://archive:65535", "http://archive:65535"},
                      UriCase{"docuvelle://", nullptr}, UriCase{"docuvelle://:8080", nullptr},
                      UriCase{"docuvelle://archive:0", nullptr}, UriCase{"docuvelle://archive:65536", nullptr},
                      UriCase{"docuvelle://archive:80x", nullptr}, UriCase{"docuvelle://archive:", nullptr},
                      UriCase{"docuvelle://[::1", nullptr}, UriCase{"http://archive:8080", nullptr},
                      UriCase{"Archive", nullptr}));

}  // namespace
}  // namespace printing
