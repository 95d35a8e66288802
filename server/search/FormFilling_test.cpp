#include <gtest/gtest.h>

#include <string>

#include "server/dispatch/HttpRequestHandler.h"

namespace {

struct InsertCase {
  const char* text;
  const char* name;
  const char* value;
  const char* expected;
};

class InsertValueTest : public ::testing::TestWithParam<InsertCase> {};

TEST_P(InsertValueTest, WritesTheValueIntoTheNamedTag) {
  const InsertCase& c = GetParam();
  EXPECT_EQ(HttpRequestHandler::insertValue(c.text, c.name, c.value), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InsertValueTest,
    ::testing::Values(
        // A new attribute goes before the tag's end, the rest stays.
        InsertCase{"<p><input type=\"text\" name=\"searchStr\" size=\"40\"></p>", "searchStr", "cats",
                   "<p><input type=\"text\" name=\"searchStr\" size=\"40\" value=\"cats\" ></p>"},
        // The old attribute goes (found in any letter case), its blanks stay.
        InsertCase{"<input name=\"pageNum\" VALUE=\"7\" type=\"hidden\">", "pageNum", "3",
                   "<input name=\"pageNum\"  type=\"hidden\" value=\"3\" >"},
        InsertCase{"<input value=\"old\" name=\"maxResults\">", "maxResults", "25",
                   "<input  name=\"maxResults\" value=\"25\" >"},
        // The value cannot end the attribute or open markup.
        InsertCase{"<input name=\"searchStr\">", "searchStr", "a \"b\" <i> & c",
                   "<input name=\"searchStr\" value=\"a &quot;b&quot; &lt;i&gt; &amp; c\" >"},
        // Only the first field of that name; the name is matched exactly.
        InsertCase{"<input name=\"x\"><input name=\"x\">", "x", "1", "<input name=\"x\" value=\"1\" ><input name=\"x\">"},
        InsertCase{"<input name=\"X\">", "x", "1", "<input name=\"X\">"},
        // No "<" before the name: the tag starts with the text.
        InsertCase{"name=\"x\">tail", "x", "1", "name=\"x\" value=\"1\" >tail"},
        // An empty value is still written.
        InsertCase{"<input name=\"x\">", "x", "", "<input name=\"x\" value=\"\" >"},
        // An unquoted old value stays rather than eating the markup after it.
        InsertCase{"<input name=\"x\" value=5><b>\"bold\"</b>", "x", "6",
                   "<input name=\"x\" value=5 value=\"6\" ><b>\"bold\"</b>"},
        // Nothing to write into.
        InsertCase{"<input name=\"x\"", "x", "1", "<input name=\"x\""},
        InsertCase{"<input name=\"y\">", "x", "1", "<input name=\"y\">"},
        InsertCase{"<input name=\"x\">", nullptr, "1", "<input name=\"x\">"},
        InsertCase{"<input name=\"x\">", "x", nullptr, "<input name=\"x\">"}));

constexpr const char* kLists =
    "<select name=\"imageType\">\n"
    "<option selected value=\"pdfwrite\">PDF</option>\n"
    "<option value=\"tiffg3\">TIFF G3</option>\n"
    "<option value=\"tiffg4\">TIFF G4</option>\n"
    "<option value=\"tiff24nc\">TIFF colour</option>\n"
    "<option value=\"ps\">PostScript</option>\n"
    "</select>\n"
    "<select name=\"searchType\">\n"
    "<OPTION VALUE=\"Keyword\">Keyword</OPTION>\n"
    "<Option Selected Value=\"Document ID\">Document ID</Option>\n"
    "</select>\n";

// Which options of the text carry "selected", in order, as 0/1 digits.
std::string SelectedPattern(const std::string& text) {
  std::string pattern;
  std::size_t at = 0;
  while ((at = text.find("<", at)) != std::string::npos) {
    const std::string tag = text.substr(at, text.find('>', at) - at);
    std::string lower;
    for (char c : tag) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower.rfind("<option", 0) == 0) pattern += lower.find("selected") != std::string::npos ? '1' : '0';
    ++at;
  }
  return pattern;
}

TEST(SelectOptionTest, MovesTheSelectionToTheChosenOption) {
  const std::string result = HttpRequestHandler::selectOption(kLists, "imageType", "tiffg4");
  EXPECT_EQ(SelectedPattern(result), "00100" "01");
  // Only the option tags change: labels and the rest of the text stay.
  EXPECT_NE(result.find("<option selected value=\"tiffg4\">TIFF G4</option>"), std::string::npos);
  EXPECT_NE(result.find("<option value=\"pdfwrite\">PDF</option>"), std::string::npos);
  EXPECT_EQ(result.size(), std::string(kLists).size());
}

TEST(SelectOptionTest, ComparesInLowerCaseAndWritesLowerCaseWords) {
  const std::string result = HttpRequestHandler::selectOption(kLists, "searchType", "KEYWORD");
  EXPECT_EQ(SelectedPattern(result), "10000" "10");
  EXPECT_NE(result.find("<option selected value=\"Keyword\">Keyword</OPTION>"), std::string::npos);
  EXPECT_NE(result.find("<option value=\"Document ID\">"), std::string::npos);
}

TEST(SelectOptionTest, EveryOptionHoldingTheValueIsSelected) {
  EXPECT_EQ(SelectedPattern(HttpRequestHandler::selectOption(kLists, "imageType", "tiff")), "01110" "01");
  // The empty value is held by every tag.
  EXPECT_EQ(SelectedPattern(HttpRequestHandler::selectOption(kLists, "imageType", "")), "11111" "01");
}

TEST(SelectOptionTest, StopsAtTheEndOfTheList) {
  // "ps" would also be found in no option of the second list, but the
  // second list is never reached: its selection stays as it was.
  EXPECT_EQ(SelectedPattern(HttpRequestHandler::selectOption(kLists, "imageType", "ps")), "00001" "01");
  // A list without its end tag: the walk stops where the tags end.
  const std::string open = "<select name=\"s\"><option value=\"a\">A<option value=\"b\"";
  EXPECT_EQ(HttpRequestHandler::selectOption(open, "s", "a"),
            "<select name=\"s\"><option selected value=\"a\">A<option value=\"b\"");
}

TEST(SelectOptionTest, UnknownListOrMissingArgumentsGiveACopy) {
  EXPECT_EQ(HttpRequestHandler::selectOption(kLists, "nosuch", "ps"), kLists);
  EXPECT_EQ(HttpRequestHandler::selectOption(kLists, nullptr, "ps"), kLists);
  EXPECT_EQ(HttpRequestHandler::selectOption(kLists, "imageType", nullptr), kLists);
}

}  // namespace
