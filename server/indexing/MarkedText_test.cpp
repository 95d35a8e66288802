#include "server/indexing/MarkedText.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>
#include <vector>

namespace {

using std::nullopt;

TEST(MarkedTextTest, TitleRunsFromTheFirstMarkerToTheFirstCrLf) {
  struct Case {
    std::string text;
    std::optional<std::string> title;
  };
  const Case cases[] = {
      {"%!PS\r\n%title:Annual REPORT 1999\r\nshowpage", "annual report 1999"},
      {"%title:\r\n", ""},
      {"%title:first\r\n%title:second\r\n", "first"},
      // A title ending in a bare line feed runs on to the next CR LF.
      {"%title:One\nTwo\r\nThree\r\n", "one\ntwo"},
      {"%title:no line end", nullopt},
      {"%Title:case matters\r\n", nullopt},
      {"no markers at all\r\n", nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(MarkedText::Title(c.text), c.title) << c.text;
}

TEST(MarkedTextTest, KeywordsSizeReadsLikeACIntegerConversion) {
  struct Case {
    std::string text;
    std::optional<int> size;
  };
  const Case cases[] = {
      {"%keywords-size:10\r\n", 10},
      {"%keywords-size: \t+7 words\r\n", 7},
      {"%keywords-size:0\r\n", 0},
      {"%keywords-size:-5\r\n", -5},
      {"%keywords-size:many\r\n", 0},
      {"%keywords-size:\r\n", 0},
      {"%keywords-size:99999999999999\r\n", INT_MAX},
      {"%keywords-size:-99999999999999\r\n", INT_MIN},
      {"%keywords-size:10", nullopt},
      {"%keywords-size:10\n", nullopt},
      {"keywords-size:10\r\n", nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(MarkedText::KeywordsSize(c.text), c.size) << c.text;
}

TEST(MarkedTextTest, KeywordsContentTakesSizeBytesAfterTheMarkerLine) {
  struct Case {
    std::string text;
    int size;
    std::optional<std::string> keywords;
  };
  const Case cases[] = {
      {"%keywords-content:\r\nAlpha%Beta and more", 10, "alpha beta"},
      {"%keywords-content:\r\none\r\ntwo%SIX\r\n", 12, "one  two six"},
      // The content marker counts wherever it stands.
      {"%keywords-content:\r\nearly\r\n%keywords-size:5\r\n", 5, "early"},
      // A size beyond the end takes what is there, never more.
      {"%keywords-content:\r\nshort", 100, "short"},
      {"text %keywords-content:\r", 5, ""},
      {"text %keywords-content:", INT_MAX, ""},
      {"%keywords-content:\r\nwords", 0, ""},
      {"no content marker", 5, nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(MarkedText::KeywordsContent(c.text, c.size), c.keywords) << c.text;
}

TEST(MarkedTextTest, TextRunsEndAtTheNextLineFeed) {
  struct Case {
    std::string text;
    std::vector<std::string> runs;
  };
  const Case cases[] = {
      {"%%(TX)Hello World\n(x) show\n%%(TX)Second Line\r\n", {"hello world", "second line\r"}},
      // A last run without a line feed after it does not count.
      {"%%(TX)kept\n%%(TX)at the very end", {"kept"}},
      {"%%(TX)no line feed anywhere", {}},
      {"%%(TX)\n", {""}},
      // A marker inside a run is part of the run.
      {"%%(TX)A %%(TX)B\n", {"a %%(tx)b"}},
      {"%(TX)one percent\n", {}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(MarkedText::TextRuns(c.text), c.runs) << c.text;
}

}  // namespace
