/*
 * Checks the PostScript that TextTypesetter writes. StringLiteral has to escape text so that it
 * cannot end its string early. Latin1 has to cut UTF-8 down to single bytes. Typeset has to break
 * pages at the right places. A real interpreter, run through ConvertDocument with the txtwrite
 * device, has to read the original text back from a typeset program.
 */
#include "submit/TextTypesetter.h"

#include <gtest/gtest.h>

#include "server/search/ConversionChild.h"
#include "server/shell/ServerSettings.h"
#include "submit/SubmissionMarks.h"
#include "tests/support/TestSupport.h"

namespace {

using testsupport::ReadFile;
using testsupport::WriteFile;

// Parentheses and backslashes get a backslash in front, so ") showpage (" stays inside one string.
// Bytes outside the printable range become three-digit octal. For example, tab is 9, giving \011,
// and 0xE9 is 3*64+5*8+1, giving \351.
TEST(TextTypesetterTest, StringLiteralsCannotEscapeTheirString) {
  const struct {
    std::string text;
    std::string literal;
  } cases[] = {
      {"plain words", "(plain words)"},
      {"(a) b\\c", "(\\(a\\) b\\\\c)"},
      {") showpage (", "(\\) showpage \\()"},
      {"\\", "(\\\\)"},
      {std::string("tab\tnul\0end", 11), "(tab\\011nul\\000end)"},
      {"caf\xE9", "(caf\\351)"},
      {"\x7F", "(\\177)"},
      {"", "()"},
  };
  // The stream of the input text names the failing case in the report.
  for (const auto& each : cases) EXPECT_EQ(TextTypesetter::StringLiteral(each.text), each.literal) << each.text;
}

// The two-byte UTF-8 form of é becomes the single byte 0xE9. A character the font lacks becomes
// exactly one '?', whether it took three bytes or four.
TEST(TextTypesetterTest, Latin1KeepsWhatTheFontHasAndMarksTheRest) {
  EXPECT_EQ(TextTypesetter::Latin1("abc"), "abc");
  EXPECT_EQ(TextTypesetter::Latin1("caf\xC3\xA9"), "caf\xE9");
  EXPECT_EQ(TextTypesetter::Latin1("\xE2\x82\xAC 5"), "? 5");          // the euro sign
  EXPECT_EQ(TextTypesetter::Latin1("\xF0\x9F\x98\x80!"), "?!");       // beyond the first plane
}

// Pages are counted by their "showpage\n". Empty text still makes one page. A form feed forces a
// new page, and kLinesPerPage+1 lines spill onto a second one.
TEST(TextTypesetterTest, PagesFollowLengthFormFeedsAndWrapping) {
  auto pages = [](const std::string& text) {
    return testsupport::CountOccurrences(TextTypesetter::Typeset(text), "showpage\n");
  };
  EXPECT_EQ(pages(""), 1);
  EXPECT_EQ(pages("one\ntwo\n"), 1);
  EXPECT_EQ(pages("one\fsecond page\n"), 2);
  std::string full;
  for (std::size_t i = 0; i < TextTypesetter::kLinesPerPage + 1; ++i) full += "line\n";
  EXPECT_EQ(pages(full), 2);
  // A line kColumns+5 long wraps into one line of kColumns x's and then a line of the 5 that
  // remain, each drawn with L.
  const std::string program = TextTypesetter::Typeset(std::string(TextTypesetter::kColumns + 5, 'x'));
  EXPECT_NE(program.find("(" + std::string(TextTypesetter::kColumns, 'x') + ") L\n(xxxxx) L\n"), std::string::npos);
}

// What the interpreter reads back from the typeset pages is the text,
// characters that need escaping included.
TEST(TextTypesetterTest, TheInterpreterPrintsTheTextAsWritten) {
  testsupport::TempCurrentDir folder;
  // Tells the conversion where to find the interpreter.
  Settings().GSPath = "/usr/share/ghostscript";
  // The text mixes parentheses, a backslash, a blank line, a tab, a UTF-8 é, a '%' and ") showpage
  // (", so every escape has to hold for the text to come back.
  const std::string text = "Ledger (draft) of 3\\4 items\n\n\tcaf\xC3\xA9 % not a comment\n) showpage (\n";
  WriteFile(folder.Path() / "text.ps", TextTypesetter::Typeset(text));
  const std::string output = (folder.Path() / "text.txt").string();
  ::testing::internal::CaptureStdout();
  // The interpreter's progress output to stdout is captured and thrown away so it does not mix
  // into the test report.
  const bool converted = ConvertDocument((folder.Path() / "text.ps").string(), "txtwrite", output);
  ::testing::internal::GetCapturedStdout();
  ASSERT_TRUE(converted);
  // The blank line and the leading tab do not appear in the lines expected back, but é comes back
  // as UTF-8 and every escaped character comes back as written.
  const std::vector<std::string> expected{"Ledger (draft) of 3\\4 items", "caf\xC3\xA9 % not a comment", ") showpage ("};
  EXPECT_EQ(SubmissionMarks::TextLines(ReadFile(output)), expected);
}

}  // namespace
