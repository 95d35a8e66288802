/*
 * Checks ParseCInteger against atoi-style inputs: white space, signs, trailing text, no digits,
 * leading zeros and values beyond the int range in both directions.
 */
#include "server/shell/CInteger.h"

#include <gtest/gtest.h>

#include <climits>
#include <utility>
#include <vector>

namespace {

TEST(CIntegerTest, DecimalsAreReadLikeAtoiAndHeldToTheIntRange) {
  const std::vector<std::pair<const char*, int>> cases{
      {"12", 12},       {"  7x", 7},  {"\t-3", -3},       {"+5", 5},    {"abc", 0},  {"", 0},
      {"- 4", 0},       {"0012", 12}, {"99999999999", INT_MAX}, {"-99999999999", INT_MIN}};
  // The text is quoted in the failure message so that leading white space stays visible.
  for (const auto& [text, value] : cases) EXPECT_EQ(ParseCInteger(text), value) << '"' << text << '"';
}

}  // namespace
