/*
 * Checks that case folding touches only ASCII capitals and that case-blind comparison ignores case
 * only for them. Also checks that trimming strips the six blank kinds from the ends alone,
 * returning empty for all-blank or empty input.
 */
#include "platform/AsciiText.h"

#include <gtest/gtest.h>

namespace {

TEST(AsciiTextTest, LowerCaseChangesAsciiCapitalsOnly) {
  EXPECT_EQ(platform::LowerCase("AZaz09[@]\xC3\x84\xD6"), "azaz09[@]\xC3\x84\xD6");
  EXPECT_TRUE(platform::EqualsIgnoringCase("Startup", "sTARTUP"));
  EXPECT_FALSE(platform::EqualsIgnoringCase("Startup", "Startups"));
  // UTF-8 capitals are not folded: the bytes must match.
  EXPECT_FALSE(platform::EqualsIgnoringCase("\xC3\x84", "\xC3\xA4"));
}

TEST(AsciiTextTest, TrimmedTakesWhiteSpaceFromBothEndsOnly) {
  EXPECT_EQ(platform::Trimmed(" \t\r\n\f\vyes  no\n"), "yes  no");
  EXPECT_EQ(platform::Trimmed(" \t "), "");
  EXPECT_EQ(platform::Trimmed(""), "");
}

}  // namespace
