/*
 * Checks three things. DecodedPath drops the query, decodes each escape once and refuses malformed
 * escapes, NULs and encoded slashes. QueryPart keeps the '?'. A path that EncodedPath writes is
 * read back unchanged by DecodedPath.
 */
#include "server/http/UrlPath.h"

#include <gtest/gtest.h>

TEST(UrlPathTest, ThePathIsDecodedOnceWithoutItsQuery) {
  const struct {
    const char* target;
    std::optional<std::string> path;
  } cases[] = {
      {"/my%20file.txt", "/my file.txt"},
      {"/default.html?x=1", "/default.html"},
      {"/a+b.txt", "/a+b.txt"},               // "+" is a blank only in queries
      {"/%2541.txt", "/%41.txt"},             // once, not twice
      {"/M%C3%BCller.txt", "/M\xC3\xBCller.txt"},
      {"/sub%2Fx.txt", std::nullopt},         // an encoded slash adds no folder level
      {"/sub%2fx.txt", std::nullopt},
      {"/a%00.txt", std::nullopt},
      {"/a%zz.txt", std::nullopt},
      {"/a%4", std::nullopt},
      {"/a%", std::nullopt},
      {"/x?%2F", "/x"},                       // the query is not the path's business
  };
  for (const auto& c : cases) EXPECT_EQ(DecodedPath(c.target), c.path) << c.target;
  // The target is built with an explicit length so the raw NUL stays inside it; a plain literal
  // would end the text there.
  EXPECT_EQ(DecodedPath(std::string("/a\0b", 4)), std::nullopt);
}

TEST(UrlPathTest, QueryPartKeepsItsQuestionMark) {
  EXPECT_EQ(QueryPart("/sub?a=1&b"), "?a=1&b");
  EXPECT_EQ(QueryPart("/sub"), "");
}

TEST(UrlPathTest, EncodingGivesBackWhatDecodingReads) {
  for (const char* path : {"/my file.txt", "/a#b?c%d\"e<f>.txt", "/M\xC3\xBCller/\xE2\x82\xAC.txt", "/plain-name_1.~"}) {
    const std::string encoded = EncodedPath(path);
    // Blanks, '#', '?', quotes and angle brackets must all come out escaped, since a link holding
    // them raw would not name this file.
    EXPECT_EQ(encoded.find_first_of(" #?\"<>"), std::string::npos) << encoded;
    // Each sample also holds a '%' or multibyte UTF-8, so the round trip shows escapes are decoded
    // exactly once.
    EXPECT_EQ(DecodedPath(encoded), std::optional<std::string>(path)) << encoded;
  }
  EXPECT_EQ(EncodedPath("/my file.txt"), "/my%20file.txt");
}
