/*
 * Checks how query parameters become a SearchQuery: page sizes outside 1 to 250 become 50,
 * negative or unreadable page numbers become 0, absent parameters keep their defaults, and only
 * the exact "Document ID" text selects an id search.
 */
#include "server/search/SearchQuery.h"

#include <gtest/gtest.h>

#include "tests/support/FakeHttpRequest.h"

namespace {

// "7x" stops at the first non-digit, and "abc" parses as 0, which lies outside the range.
TEST(SearchQueryTest, PageSizeOutsideItsLimitsIsFifty) {
  const std::vector<std::pair<const char*, int>> cases{
      {"0", 50}, {"-3", 50}, {"251", 50}, {"abc", 50}, {"250", 250}, {"1", 1}, {"7x", 7}};
  for (const auto& [text, size] : cases) EXPECT_EQ(PageSizeFromText(text), size) << text;
}

TEST(SearchQueryTest, NegativeOrUnreadablePageNumberIsZero) {
  const std::vector<std::pair<const char*, int>> cases{{"-1", 0}, {"abc", 0}, {"3", 3}, {"21", 21}};
  for (const auto& [text, number] : cases) EXPECT_EQ(PageNumberFromText(text), number) << text;
}

// Only searchStr is present, so every other field shows its default and imageType stays empty.
TEST(SearchQueryTest, AbsentParametersTakeTheirDefaults) {
  FakeHttpRequest request;
  request.Param("searchStr", "");
  const SearchQuery query = SearchQuery::FromRequest(request);
  EXPECT_EQ(query.searchText, "");
  EXPECT_EQ(query.pageSize, 50);
  EXPECT_EQ(query.pageNumber, 0);
  EXPECT_EQ(query.searchType, "Keyword");
  EXPECT_FALSE(query.imageType.has_value());
  EXPECT_FALSE(query.IsDocumentIdSearch());
}

// Spaces inside and around the search text are kept as typed.
TEST(SearchQueryTest, ReadsEveryParameter) {
  FakeHttpRequest request;
  request.Param("searchStr", " Cat  dog ").Param("maxResults", "20").Param("pageNum", "2")
      .Param("searchType", "Document ID").Param("imageType", "tiffg4");
  const SearchQuery query = SearchQuery::FromRequest(request);
  EXPECT_EQ(query.searchText, " Cat  dog ");
  EXPECT_EQ(query.pageSize, 20);
  EXPECT_EQ(query.pageNumber, 2);
  EXPECT_TRUE(query.IsDocumentIdSearch());
  EXPECT_EQ(query.imageType, "tiffg4");
}

// The comparison is exact: case differences, a trailing space and an empty text all fall back to a
// keyword search.
TEST(SearchQueryTest, OnlyTheExactIdSearchTypeSelectsIt) {
  for (const char* type : {"document id", "Document Id", "Document ID ", "Keyword", ""}) {
    FakeHttpRequest request;
    request.Param("searchType", type);
    EXPECT_FALSE(SearchQuery::FromRequest(request).IsDocumentIdSearch()) << type;
  }
}

}  // namespace
