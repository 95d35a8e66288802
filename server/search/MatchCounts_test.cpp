/*
 * Checks how search texts split into words and how documents are ranked by match count, including
 * empty input and a negative id.
 */
#include "server/search/MatchCounts.h"

#include <gtest/gtest.h>

namespace {

using Words = std::vector<std::string>;

TEST(SearchWordsTest, SplitsAtBlanksOnlyAndLowersLetters) {
  EXPECT_EQ(SearchWords("Cat cat"), (Words{"cat", "cat"}));
  EXPECT_EQ(SearchWords("  two   Blanks  "), (Words{"two", "blanks"}));
  // Tabs, hyphens, commas and digits stay inside words; only A to Z are lowered, so the non-ASCII
  // letter's bytes are kept as they are.
  EXPECT_EQ(SearchWords("tab\there x-ray,7 ÄB"), (Words{"tab\there", "x-ray,7", "Äb"}));
  EXPECT_EQ(SearchWords(""), Words{});
  EXPECT_EQ(SearchWords("    "), Words{});
}

TEST(MatchCountsTest, RanksByCountThenSmallerIdFirst) {
  MatchCounts counts;
  counts.Add({7, 3, 12});
  counts.Add({7, 3});
  counts.Add({12, 9});
  counts.Add({12});
  // 12 has 3 matches; 3 and 7 have 2 (3 first); 9 has 1.
  EXPECT_EQ(counts.Ranked(), (std::vector<std::uint32_t>{12, 3, 7, 9}));
}

// Ids are ranked as unsigned numbers, as the stored records hold them.
TEST(MatchCountsTest, ANegativeIdRanksAfterThePositiveOnesOfItsCount) {
  MatchCounts counts;
  // -1 becomes 0xFFFFFFFF; 2 has two matches and comes first, then 5 and the converted -1 with one
  // match each, smaller first.
  counts.Add({-1, 5, 2});
  counts.Add({2});
  EXPECT_EQ(counts.Ranked(), (std::vector<std::uint32_t>{2, 5, 0xFFFFFFFFu}));
}

TEST(MatchCountsTest, NothingFoundRanksNothing) {
  MatchCounts counts;
  counts.Add({});
  EXPECT_TRUE(counts.Ranked().empty());
}

}  // namespace
