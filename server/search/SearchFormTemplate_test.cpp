// The shipped search form template against what the result pages need of
// it: the markers, the named fields and lists, and the script functions
// the generated links call.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/search/ResultPage.h"
#include "tests/support/HostileSearchTexts.h"
#include "tests/support/TestSupport.h"

namespace {

// Reads webdocs/searchForm.htm from the source tree on each call, so every test checks the file as
// it is shipped.
std::string Template() { return testsupport::ReadFile(testsupport::SourceDir() / "webdocs" / "searchForm.htm"); }

// The whole tag around the first occurrence of name="<name>".
std::string TagNamed(const std::string& text, const std::string& name) {
  // Returns "" when the name is absent. Otherwise it returns the text from the last "<" before the
  // name to the first ">" after it, e.g. the whole input tag for "pageNum".
  const std::size_t at = text.find("name=\"" + name + "\"");
  if (at == std::string::npos) return "";
  const std::size_t open = text.rfind('<', at);
  return text.substr(open, text.find('>', at) + 1 - open);
}

// The option values of the list, in order, the selected ones marked "*".
// Only the spellings "option value" and "option selected value" count.
std::vector<std::string> Options(const std::string& page, const std::string& list) {
  // Options are read from the list's name up to the first "</select>" after it; the loop stops
  // once the next "<option" lies past that end.
  const std::size_t start = page.find("name=\"" + list + "\"");
  const std::size_t end = page.find("</select>", start);
  std::vector<std::string> options;
  for (std::size_t at = page.find("<option", start); at < end; at = page.find("<option", at + 1)) {
    const std::string tag = page.substr(at, page.find('>', at) + 1 - at);
    const bool selected = tag.rfind("<option selected value=\"", 0) == 0;
    // A tag in any other spelling is recorded as "(misspelt) " plus the tag rather than skipped,
    // so a mismatch shows in the failure output.
    if (!selected && tag.rfind("<option value=\"", 0) != 0) {
      options.push_back("(misspelt) " + tag);
      continue;
    }
    // The value is the text between the first two quotes of the tag, e.g. tiffg4 from <option
    // value="tiffg4">.
    const std::size_t quote = tag.find('"');
    options.push_back(tag.substr(quote + 1, tag.find('"', quote + 1) - quote - 1) + (selected ? "*" : ""));
  }
  return options;
}

// The builder replaces each marker, so each must occur exactly once, with the summary's marker
// before the results'.
TEST(SearchFormTemplateTest, HoldsEachMarkerOnceInOrder) {
  const std::string form = Template();
  EXPECT_EQ(testsupport::CountOccurrences(form, "%%header"), 1);
  EXPECT_EQ(testsupport::CountOccurrences(form, "%%results"), 1);
  EXPECT_LT(form.find("%%header"), form.find("%%results"));
}

TEST(SearchFormTemplateTest, NamesTheFormFieldsAndListsTheLinksUse) {
  const std::string form = Template();
  EXPECT_EQ(TagNamed(form, "searcher").rfind("<form ", 0), 0u);
  for (const char* field : {"searchStr", "maxResults", "pageNum"}) {
    EXPECT_EQ(TagNamed(form, field).rfind("<input ", 0), 0u) << field;
  }
  EXPECT_NE(TagNamed(form, "pageNum").find("type=\"hidden\""), std::string::npos);
  // The shipped lists hold five image types with pdfwrite preselected, and two search types with
  // Keyword preselected.
  EXPECT_EQ(Options(form, "imageType"), (std::vector<std::string>{"pdfwrite*", "tiffg3", "tiffg4", "tiff24nc", "ps"}));
  EXPECT_EQ(Options(form, "searchType"), (std::vector<std::string>{"Keyword*", "Document ID"}));
  // Checks for the functions the generated markup calls: getPage from the page bar, viewDoc from
  // result entries, and setStatus with lastMsg from the mouse-over handlers.
  for (const char* script : {"function getPage(n)", "function viewDoc(id)", "function setStatus(text)", "var lastMsg"}) {
    EXPECT_NE(form.find(script), std::string::npos) << script;
  }
}

// Runs all ten combinations of image type and search type against the shipped template.
TEST(SearchFormTemplateTest, TheQueryIsWrittenBackIntoItsFields) {
  const std::string form = Template();
  const std::vector<std::string> imageTypes{"pdfwrite", "tiffg3", "tiffg4", "tiff24nc", "ps"};
  for (const std::string& imageType : imageTypes) {
    for (const std::string searchType : {"Keyword", "Document ID"}) {
      SCOPED_TRACE(imageType + " " + searchType);
      SearchQuery query;
      query.searchText = "a \"b\" <c>";
      query.pageSize = 7;
      query.imageType = imageType;
      query.searchType = searchType;
      // No hits, and a lookup that finds nothing, so only the form filling is checked.
      const std::string page = BuildResultPage(&form, query, {}, [](std::uint32_t) { return std::nullopt; });
      EXPECT_NE(TagNamed(page, "searchStr").find(" value=\"a &quot;b&quot; &lt;c&gt;\" >"), std::string::npos);
      EXPECT_NE(TagNamed(page, "maxResults").find(" value=\"7\" >"), std::string::npos);
      EXPECT_NE(TagNamed(page, "pageNum").find(" value=\"0\" >"), std::string::npos);
      // Exactly the chosen option of each list is selected.
      std::vector<std::string> expectedTypes = imageTypes;
      // Marks only the chosen type with "*", matching the format Options returns.
      for (std::string& type : expectedTypes) type += type == imageType ? "*" : "";
      EXPECT_EQ(Options(page, "imageType"), expectedTypes);
      const std::vector<std::string> expectedSearchTypes =
          searchType == "Keyword" ? std::vector<std::string>{"Keyword*", "Document ID"}
                                  : std::vector<std::string>{"Keyword", "Document ID*"};
      EXPECT_EQ(Options(page, "searchType"), expectedSearchTypes);
    }
  }
}

TEST(SearchFormTemplateTest, DeclaresUtf8) {
  EXPECT_NE(Template().find("<meta charset=\"utf-8\">"), std::string::npos);
}

// On the shipped template too, a hostile search text ends up whole in the
// field's value; the summary and the results fill their own sections.
class ShippedTemplateHostileTextTest : public ::testing::TestWithParam<HostileSearchText> {};

// The search text must end the searchStr tag escaped. The summary and the results must each appear
// once at the start of their own section element. No "%%" may remain, whether left over from a
// marker or brought in by the text.
TEST_P(ShippedTemplateHostileTextTest, SummaryAndResultsStayInTheirSections) {
  const std::string form = Template();
  SearchQuery query;
  query.searchText = GetParam().typed;
  const std::string page = BuildResultPage(&form, query, {}, [](std::uint32_t) { return std::nullopt; });

  const std::string field = TagNamed(page, "searchStr");
  const std::string value = " value=\"" + std::string(GetParam().written) + "\" >";
  // Compares the tag's tail, since the value is appended after the field's other attributes.
  EXPECT_EQ(field.substr(field.size() - value.size()), value);
  EXPECT_EQ(testsupport::CountOccurrences(page, "<section class=\"summary\"><PRE><P><B>Docuvelle found 0 "), 1);
  EXPECT_EQ(testsupport::CountOccurrences(page, "<section class=\"results\"><PRE><b>Result Pages: "), 1);
  EXPECT_EQ(testsupport::CountOccurrences(page, "%%"), 0);
}

INSTANTIATE_TEST_SUITE_P(Texts, ShippedTemplateHostileTextTest, ::testing::ValuesIn(kHostileSearchTexts));

}  // namespace
