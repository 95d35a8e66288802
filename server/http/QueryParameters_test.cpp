/*
 * Tests QueryParameters as its expectations state it: the handler name after the leading
 * separator, lower-cased names with decoded values, Find in any letter case, a cap on the number
 * of pairs, and each Parse replacing the last.
 */
#include "server/http/QueryParameters.h"

#include <gtest/gtest.h>

TEST(QueryParametersTest, TheSearchExample) {
  QueryParameters query;
  query.Parse("/searcher?SearchStr=a+b%21&x");
  EXPECT_EQ(query.HandlerName(), "searcher");
  EXPECT_EQ(query.Names(), (std::vector<std::string>{"searchstr", "x"}));
  EXPECT_EQ(query.Values(), (std::vector<std::string>{"a b!", ""}));
  ASSERT_NE(query.Find("SEARCHSTR"), nullptr);
  EXPECT_EQ(*query.Find("SEARCHSTR"), "a b!");
  ASSERT_NE(query.Find("x"), nullptr);
  EXPECT_EQ(*query.Find("x"), "");
  EXPECT_EQ(query.Find("y"), nullptr);
}

TEST(QueryParametersTest, NoQuestionMarkGivesNothing) {
  QueryParameters query;
  query.Parse("/searcher");
  EXPECT_EQ(query.HandlerName(), "");
  EXPECT_TRUE(query.Names().empty());
}

TEST(QueryParametersTest, EmptyPairsRepeatedNamesAndOneSeparatorDropped) {
  QueryParameters query;
  // The C++ literal holds two backslashes and only one is dropped. b==c splits at its first raw
  // equals sign, while %3d is decoded only after the split, so the fifth name is a= with value &.
  query.Parse("\\\\indexer?a=1&&A=2&b==c&%41%3d=%26");
  EXPECT_EQ(query.HandlerName(), "\\indexer");
  EXPECT_EQ(query.Names(), (std::vector<std::string>{"a", "", "a", "b", "a="}));
  EXPECT_EQ(query.Values(), (std::vector<std::string>{"1", "", "2", "=c", "&"}));
  EXPECT_EQ(*query.Find("A"), "1");  // the first of a repeated name
}

TEST(QueryParametersTest, ParametersBeyondTheLimitAreIgnored) {
  QueryParameters query;
  // The 100000 ampersands make empty pairs, so the limit of 256 is reached long before x=1.
  query.Parse("/s?" + std::string(100000, '&') + "x=1", 256);
  EXPECT_EQ(query.Names().size(), 256u);
  EXPECT_EQ(query.Find("x"), nullptr);
}

TEST(QueryParametersTest, ParsingAgainReplacesEverything) {
  QueryParameters query;
  query.Parse("/a?x=1");
  query.Parse("/b?");
  EXPECT_EQ(query.HandlerName(), "b");
  EXPECT_TRUE(query.Names().empty());
}
