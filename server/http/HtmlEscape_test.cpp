#include "server/http/HtmlEscape.h"

#include <gtest/gtest.h>

namespace {

struct EscapeCase {
  const char* text;
  const char* escaped;
};

class HtmlEscapeTest : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(HtmlEscapeTest, LeavesNothingThatEndsAnAttributeOrOpensMarkup) {
  EXPECT_EQ(HtmlEscape(GetParam().text), GetParam().escaped);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HtmlEscapeTest,
    ::testing::Values(EscapeCase{"a&b<c>d\"e'f%g", "a&amp;b&lt;c&gt;d&quot;e&#39;f&#37;g"},
                      // References are escaped again: shown as typed, not decoded.
                      EscapeCase{"&amp;&#x3c;", "&amp;amp;&amp;#x3c;"},
                      // Form markers cannot survive.
                      EscapeCase{"%%header", "&#37;&#37;header"},
                      // UTF-8 and control bytes pass unchanged.
                      EscapeCase{"M\xC3\xBCller \xE2\x82\xAC\t\n", "M\xC3\xBCller \xE2\x82\xAC\t\n"},
                      EscapeCase{"", ""}));

}  // namespace
