#include "server/http/UrlDecode.h"

#include <gtest/gtest.h>

TEST(UrlDecodeTest, Cases) {
  struct Case {
    const char* text;
    std::string decoded;
  } cases[] = {
      {"a+b%21", "a b!"},
      {"%41%4a%4A", "AJJ"},
      {"%2", "%2"},          // too short: kept as it is, nothing read past the end
      {"%", "%"},
      {"x%4", "x%4"},
      {"%zzok", "ok"},       // no number: both characters consumed, nothing added
      {"%4zok", "\x04ok"},   // as "%X" reads: the digits it can
      {"a%00b", "a"},        // a decoded NUL ends the text
      {"%ff", "\xff"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(UrlDecode(c.text), c.decoded) << c.text;
}
