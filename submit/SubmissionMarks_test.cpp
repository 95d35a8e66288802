/*
 * Checks that the marks SubmissionMarks::Apply appends are read back by the indexer's MarkedText
 * reader: the title, the keywords block and each text line. It also checks that blank keywords
 * write no block, that TextLines splits on LF, CR LF, CR and form feed, and that existing "%%(TX)"
 * marks are found.
 */
#include "submit/SubmissionMarks.h"

#include <gtest/gtest.h>

#include "server/indexing/MarkedText.h"

namespace {

// The marks are read back with the indexer's own reader.
TEST(SubmissionMarksTest, TheIndexerReadsTitleKeywordsAndEveryLine) {
  const std::string marked = SubmissionMarks::Apply("%!PS\nshowpage", "Quarterly\r\nReport", "tax 2026",
                                                    {"First line", "Second (line) 100%"});
  EXPECT_EQ(marked.rfind("%!PS\nshowpage\n", 0), 0u);
  // The CR LF inside the title becomes two blanks through OneLine, and the reader returns the
  // title in lower case.
  EXPECT_EQ(MarkedText::Title(marked), "quarterly  report");
  const std::optional<int> size = MarkedText::KeywordsSize(marked);
  ASSERT_TRUE(size);
  // The content written is "%tax 2026", 9 bytes, and the reader gives back its leading "%" as a
  // blank.
  EXPECT_EQ(MarkedText::KeywordsContent(marked, *size), " tax 2026");
  const std::vector<std::string> runs{"first line", "second (line) 100%"};
  EXPECT_EQ(MarkedText::TextRuns(marked), runs);
}

TEST(SubmissionMarksTest, NoKeywordsWriteNoKeywordsBlock) {
  const std::string marked = SubmissionMarks::Apply("%!PS\n", "T", " ", {});
  // A keywords argument of one blank trims to nothing, so only the title line follows. The input
  // already ends in a newline, so none is added.
  EXPECT_EQ(marked, "%!PS\n%title:T\r\n");
  EXPECT_FALSE(MarkedText::KeywordsSize(marked));
}

TEST(SubmissionMarksTest, TextLinesSplitAtEveryKindOfLineBreak) {
  const struct {
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      {"a\nb\r\nc\rd\fe", {"a", "b", "c", "d", "e"}},
      {"  indented   \n\n   \n", {"indented"}},
      {"tab\tin\x01side", {"tab in side"}},
      {"", {}},
  };
  for (const auto& each : cases) EXPECT_EQ(SubmissionMarks::TextLines(each.text), each.lines) << each.text;
}

TEST(SubmissionMarksTest, DocumentsWithTheirOwnTextMarksAreRecognised) {
  EXPECT_TRUE(SubmissionMarks::HasTextMarks("%!PS\n%%(TX)words\n"));
  EXPECT_FALSE(SubmissionMarks::HasTextMarks("%!PS\n%%Title: x\n"));
}

}  // namespace
