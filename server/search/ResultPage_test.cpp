/*
 * Checks how search result pages are built. It covers the page bar of numbered links, shown in
 * windows of 20 pages, and the page count and page-number correction. It also covers the time
 * stamp text, single result entries with HTML escaping, and whole pages whose template markers
 * "%%header" and "%%results" are replaced by the summary and by the bar plus the list. The fixture
 * sets TZ to UTC before each test and removes it afterwards. It serves document listings from an
 * in-memory map and keeps a temporary current directory whose log the tests inspect.
 * BuildResultPage receives either a template string or nullptr; nullptr falls back to a built-in
 * page and logs that the template is missing.
 */
#include "server/search/ResultPage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <map>

#include "tests/support/HostileSearchTexts.h"
#include "tests/support/TestSupport.h"

namespace {

// Time stamps are shown in local time: the tests fix the zone.
class ResultPageTest : public ::testing::Test {
 protected:
  // Runs before every test, so TimeStampText depends only on the time stamp; a test that switches
  // zones is undone by TearDown.
  void SetUp() override { SetZone("UTC"); }
  void TearDown() override { SetZone(nullptr); }
  // setenv with overwrite 1 replaces any TZ already set, and nullptr removes it; tzset must
  // follow, because local-time conversions otherwise may keep the zone they read before.
  static void SetZone(const char* zone) {
    if (zone != nullptr) {
      ::setenv("TZ", zone, 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
  }

  // A lookup over a fixed table of documents.
  DocumentLookup Lookup() const {
    // The lambda captures this, so it sees entries added to documents_ after Lookup() was called,
    // and it must not outlive the fixture; an id not in the map yields nullopt, which the page
    // treats as a document without record.
    return [this](std::uint32_t id) -> std::optional<DocumentListing> {
      auto found = documents_.find(id);
      if (found == documents_.end()) return std::nullopt;
      return found->second;
    };
  }

  // Document listings keyed by document id, filled per test.
  std::map<std::uint32_t, DocumentListing> documents_;
  // Its Log() returns the server log text, which tests search for the messages the page builder
  // writes.
  testsupport::TempCurrentDir logFolder_;
};

// Builds the expected anchor of one page-bar link: getPage receives the zero-based page index,
// status is the mouse-over text, and the leading space matches the separator the bar puts before
// each item.
std::string Link(int target, const std::string& status, const std::string& label) {
  return " <a href=\"javascript:void document.searcher.submit()\" onClick=\"getPage(" + std::to_string(target) +
         ")\" onMouseOver=\"return setStatus('" + status + "')\" onMouseOut=\"return setStatus(lastMsg)\">" + label +
         "</a>";
}

// Resumes the search one past each match start, so overlapping matches count too: "aa" occurs 3
// times in "aaaa".
std::size_t Count(const std::string& text, const std::string& piece) {
  std::size_t count = 0;
  for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++count;
  return count;
}

// 45 results at 2 a page round up to 23 pages. Zero-based page 21 shows as 22 in bold without a
// link, and its window holds indices 20 to 22. Prev jumps to index 0, the start of the earlier
// window.
TEST_F(ResultPageTest, PageBarInTheSecondWindow) {
  // 45 results, 2 a page: 23 pages; page 21 lies in the window 21 to 40.
  EXPECT_EQ(BuildPageLinks(45, 2, 21),
            "<PRE><b>Result Pages: </b>"
            " <a href=\"javascript:void document.searcher.submit()\" onClick=\"getPage(0)\" "
            "onMouseOver=\"return setStatus('Goto previous 20 pages')\" onMouseOut=\"return setStatus(lastMsg)\"> "
            "<b>&lt;&lt;Prev</b></a>"
            " <a href=\"javascript:void document.searcher.submit()\" onClick=\"getPage(20)\" "
            "onMouseOver=\"return setStatus('Goto page 21')\" onMouseOut=\"return setStatus(lastMsg)\"><b>21</b></a>"
            " <b>22</b>"
            " <a href=\"javascript:void document.searcher.submit()\" onClick=\"getPage(22)\" "
            "onMouseOver=\"return setStatus('Goto page 23')\" onMouseOut=\"return setStatus(lastMsg)\"><b>23</b></a>"
            "<BR></PRE>\r\n");
}

// On page 0 the bar lists pages 1 to 20, with page 1 bold and unlinked. That gives 19 page links
// plus Next to index 20, which is 20 getPage calls.
TEST_F(ResultPageTest, PageBarInTheFirstWindowLinksTheNextOne) {
  const std::string bar = BuildPageLinks(45, 2, 0);
  // rfind(x, 0) == 0 is a starts-with test.
  EXPECT_EQ(bar.rfind("<PRE><b>Result Pages: </b> <b>1</b>" + Link(1, "Goto page 2", "<b>2</b>"), 0), 0u) << bar;
  EXPECT_NE(bar.find(Link(19, "Goto page 20", "<b>20</b>") + Link(20, "Goto next 20 pages", "<b>Next&gt;&gt;</b>") +
                     "<BR></PRE>\r\n"),
            std::string::npos);
  EXPECT_EQ(Count(bar, "getPage("), 20u);
  EXPECT_EQ(bar.find("Prev"), std::string::npos);
}

// With exactly 20 pages there is no further window: page 1 is unlinked, 19 links remain and no
// Next follows.
TEST_F(ResultPageTest, PageBarWithoutAFurtherWindow) {
  // 40 results, 2 a page: exactly 20 pages, no next window.
  const std::string bar = BuildPageLinks(40, 2, 0);
  EXPECT_EQ(Count(bar, "getPage("), 19u);
  EXPECT_NE(bar.find("<b>20</b></a><BR></PRE>\r\n"), std::string::npos);
  EXPECT_EQ(bar.find("Next"), std::string::npos);
  // Zero results leave an empty bar; one result gives a single bold, unlinked page.
  EXPECT_EQ(BuildPageLinks(0, 50, 0), "<PRE><b>Result Pages: </b><BR></PRE>\r\n");
  EXPECT_EQ(BuildPageLinks(1, 50, 0), "<PRE><b>Result Pages: </b> <b>1</b><BR></PRE>\r\n");
}

// PageCount rounds up: 45/2 and 46/2 both give 23, and 0 results give 0 pages. CorrectPageNumber
// keeps a zero-based number below the count (22 < 23) and turns one at or beyond it into 0. For
// example, 23 becomes 0, and page 1 of 5 results at 50 a page becomes 0.
TEST_F(ResultPageTest, PageNumbersBeyondTheLastPageBecomeZero) {
  EXPECT_EQ(PageCount(45, 2), 23);
  EXPECT_EQ(PageCount(46, 2), 23);
  EXPECT_EQ(PageCount(0, 2), 0);
  EXPECT_EQ(CorrectPageNumber(45, 2, 22), 22);
  EXPECT_EQ(CorrectPageNumber(45, 2, 23), 0);
  EXPECT_EQ(CorrectPageNumber(0, 50, 0), 0);
  EXPECT_EQ(CorrectPageNumber(5, 50, 1), 0);
}

TEST_F(ResultPageTest, TimeStampsAreTwentyFourCharactersOfLocalTime) {
  // The text has the fixed 24-character layout, with the day of month padded by a space and no
  // trailing newline.
  EXPECT_EQ(TimeStampText(0), "Thu Jan  1 00:00:00 1970");
  EXPECT_EQ(TimeStampText(741390548), "Tue Jun 29 21:49:08 1993");
  // The same kind of instant read in another zone gives a different text, showing local time is
  // used.
  SetZone("Europe/Berlin");
  EXPECT_EQ(TimeStampText(1700000000), "Tue Nov 14 23:13:20 2023");
}

TEST_F(ResultPageTest, ResultEntryWithAndWithoutTitle) {
  // viewDoc receives the document id in both href and onclick.
  const std::string link =
      "<a href=\"javascript:void viewDoc(42)\" onclick=\"javascript:void viewDoc(42)\" "
      "onMouseOver=\"return setStatus('View document 42')\" onMouseOut=\"return setStatus(lastMsg)\"";
  // The id is right-aligned in 13 columns followed by a space. The title has <, >, " and &
  // replaced by entities. The time stamp follows on its own line after "<BR>" and 14 spaces.
  EXPECT_EQ(ResultEntry(42, {"Annual <report> \"2023\" & more", 741390548}),
            "           42 " + link + ">Annual &lt;report&gt; &quot;2023&quot; &amp; more </a> " +
                "<BR>              Tue Jun 29 21:49:08 1993\n<BR>\r\n");
  // A one-digit id gets 12 leading spaces: 13 columns plus the space make the 14 characters
  // compared.
  EXPECT_EQ(ResultEntry(7, {"", 0}).substr(0, 14), "            7 ");
  // An empty title is shown as "untitled document", and here "<BR>" follows "</a>" with no space
  // between.
  EXPECT_NE(ResultEntry(7, {"", 0}).find(">untitled document </a><BR>              Thu Jan  1"), std::string::npos);
}

TEST_F(ResultPageTest, TitlesKeepTheirUtf8BytesAndAreEscaped) {
  // Titles are stored as the bytes received; nothing converts them.
  EXPECT_NE(ResultEntry(5, {"M\xC3\xBCller Stra\xC3\x9F" "e \xE2\x82\xAC", 0})
                .find(">M\xC3\xBCller Stra\xC3\x9F" "e \xE2\x82\xAC </a> "),
            std::string::npos);
  // % and ' are escaped as numeric entities, whereas the UTF-8 bytes above pass through untouched.
  EXPECT_NE(ResultEntry(5, {"50% of 'it'", 0}).find(">50&#37; of &#39;it&#39; </a> "), std::string::npos);
}

// Neither the 5000-character title nor the 6000-character search text is cut. The built-in page
// used for a nullptr template still carries the quoted search text in its summary.
TEST_F(ResultPageTest, LongTitlesAndSearchTextsAreWrittenWhole) {
  const std::string title(5000, 't');
  documents_[1] = {title, 0};
  SearchQuery query;
  query.searchText = std::string(6000, 's');
  const std::string page = BuildResultPage(nullptr, query, {1}, Lookup());
  EXPECT_NE(page.find(">" + title + " </a>"), std::string::npos);
  EXPECT_NE(page.find("= \"" + query.searchText + "\"<B>.</B>"), std::string::npos);
}

// Holds the smallest template with every field the builder fills. The "|" separators show in the
// expected text exactly where the "%%header" and "%%results" replacements land.
constexpr const char* kForm =
    "<form name=\"searcher\"><input name=\"searchStr\"><input name=\"maxResults\" value=\"50\">"
    "<input type=\"hidden\" name=\"pageNum\" value=\"0\">"
    "<select name=\"imageType\"><option selected value=\"pdfwrite\">PDF<option value=\"tiffg4\">G4</select>"
    "<select name=\"searchType\"><option selected value=\"Keyword\">K<option value=\"Document ID\">D</select></form>"
    "%%header|%%results|end";

// With 3 hits at 2 a page, page 1 holds only the third hit in the given order, id 9, so the hit
// order is kept rather than sorted. The bar links page 1 and bolds page 2.
TEST_F(ResultPageTest, PageFromTheTemplateWithTheQueryFilledIn) {
  documents_ = {{3, {"three", 0}}, {8, {"eight", 0}}, {9, {"nine", 0}}};
  SearchQuery query;
  query.searchText = "a \"b\"";
  query.pageSize = 2;
  query.pageNumber = 1;
  query.imageType = "tiffg4";
  const std::string form = kForm;
  const std::string page = BuildResultPage(&form, query, {8, 3, 9}, Lookup());

  // The template's own maxResults and pageNum values are removed, leaving a double space, and the
  // query's values are appended. The selected mark moves to the chosen image type. searchType
  // keeps its template selection for a Keyword search.
  const std::string filledForm =
      "<form name=\"searcher\"><input name=\"searchStr\" value=\"a &quot;b&quot;\" >"
      "<input name=\"maxResults\"  value=\"2\" ><input type=\"hidden\" name=\"pageNum\"  value=\"1\" >"
      "<select name=\"imageType\"><option value=\"pdfwrite\">PDF<option selected value=\"tiffg4\">G4</select>"
      "<select name=\"searchType\"><option selected value=\"Keyword\">K<option value=\"Document ID\">D</select></form>";
  const std::string summary =
      "<PRE><P><B>Docuvelle found 3 document(s) matching:</B> Keyword = \"a &quot;b&quot;\"<B>.</B><BR>"
      "<I>Documents are ranked by the highest number of matches to the search criteria.</I></PRE>";
  const std::string bar = "<PRE><b>Result Pages: </b>" + Link(0, "Goto page 1", "<b>1</b>") + " <b>2</b><BR></PRE>\r\n";
  EXPECT_EQ(page, filledForm + summary + "|" + bar + "<PRE>" + ResultEntry(9, documents_[9]) + "</PRE>|end");
}

// The search text goes back into the field as its value and nowhere else:
// the summary and the results stand where the template's markers are, even
// when the text holds the markers, quotes or markup.
class HostileSearchTextTest : public ResultPageTest, public ::testing::WithParamInterface<HostileSearchText> {};

// Each case pairs typed, the text as entered, with written, its escaped form. Because the whole
// page must match exactly, a marker or quote inside the text cannot start another replacement or
// leave the value attribute.
TEST_P(HostileSearchTextTest, StaysInsideTheFieldsValue) {
  const HostileSearchText& text = GetParam();
  documents_ = {{4, {"four", 0}}};
  SearchQuery query;
  query.searchText = text.typed;
  const std::string form = kForm;
  const std::string page = BuildResultPage(&form, query, {4}, Lookup());

  const std::string filledForm =
      "<form name=\"searcher\"><input name=\"searchStr\" value=\"" + std::string(text.written) + "\" >"
      "<input name=\"maxResults\"  value=\"50\" ><input type=\"hidden\" name=\"pageNum\"  value=\"0\" >"
      "<select name=\"imageType\"><option selected value=\"pdfwrite\">PDF<option value=\"tiffg4\">G4</select>"
      "<select name=\"searchType\"><option selected value=\"Keyword\">K<option value=\"Document ID\">D</select></form>";
  const std::string summary = "<PRE><P><B>Docuvelle found 1 document(s) matching:</B> Keyword = \"" +
                              std::string(text.written) + "\"<B>.</B><BR>"
                              "<I>Documents are ranked by the highest number of matches to the search criteria.</I></PRE>";
  // One hit at the default 50 a page gives a one-page bar.
  const std::string list = BuildPageLinks(1, 50, 0) + "<PRE>" + ResultEntry(4, documents_[4]) + "</PRE>";
  EXPECT_EQ(page, filledForm + summary + "|" + list + "|end");
}

INSTANTIATE_TEST_SUITE_P(Texts, HostileSearchTextTest, ::testing::ValuesIn(kHostileSearchTexts));

// 2 hits at 1 a page give 2 pages, so page 2 is out of range. It becomes 0, which is written back
// into pageNum and shows the first hit, id 2.
TEST_F(ResultPageTest, PageNumberOutOfRangeShowsTheFirstPage) {
  documents_ = {{1, {"one", 0}}, {2, {"two", 0}}};
  SearchQuery query;
  query.pageSize = 1;
  query.pageNumber = 2;
  const std::string form = kForm;
  const std::string page = BuildResultPage(&form, query, {2, 1}, Lookup());
  EXPECT_NE(page.find("name=\"pageNum\"  value=\"0\" >"), std::string::npos);
  EXPECT_NE(page.find(" <b>1</b>"), std::string::npos);
  EXPECT_NE(page.find("<PRE>" + ResultEntry(2, documents_[2]) + "</PRE>"), std::string::npos);
}

// 5 hits at 2 a page give 3 pages; page 2 holds only the fifth hit, id 1.
TEST_F(ResultPageTest, OneEntryOnAShortLastPage) {
  for (std::uint32_t id = 1; id <= 5; ++id) documents_[id] = {"doc" + std::to_string(id), 0};
  SearchQuery query;
  query.pageSize = 2;
  query.pageNumber = 2;
  const std::string page = BuildResultPage(nullptr, query, {5, 4, 3, 2, 1}, Lookup());
  EXPECT_NE(page.find("<PRE>" + ResultEntry(1, documents_[1]) + "</PRE>"), std::string::npos);
  EXPECT_EQ(Count(page, "viewDoc("), 2u);  // one entry: href and onclick
}

// Page 0 at 2 a page covers hits 1 and 2. Id 2 has no listing, so it is logged at level 0 and
// dropped, and the page shows one entry.
TEST_F(ResultPageTest, DocumentsWithoutRecordAreLeftOutAndLogged) {
  documents_ = {{1, {"one", 0}}, {3, {"three", 0}}};
  SearchQuery query;
  query.pageSize = 2;
  const std::string page = BuildResultPage(nullptr, query, {1, 2, 3}, Lookup());
  // The gap is not filled by the next document.
  EXPECT_NE(page.find("<PRE>" + ResultEntry(1, documents_[1]) + "</PRE>"), std::string::npos);
  EXPECT_EQ(page.find("three"), std::string::npos);
  EXPECT_NE(logFolder_.Log().find(",0, No Document info found for document id [2]\n"), std::string::npos);
}

// A template without "%%header" falls back to the built-in page without logging. A nullptr
// template gives the same page but logs the missing file at level 1.
TEST_F(ResultPageTest, BuiltInPageWhenTheTemplateIsMissingOrHasNoHeaderMarker) {
  SearchQuery query;
  const std::string expected =
      "<HTML><TITLE>Search Results</TITLE>\r\n<H1>Search Results</H1>"
      "<PRE><P><B>Docuvelle found 0 document(s) matching:</B> Keyword = \"\"<B>.</B><BR>"
      "<I>Documents are ranked by the highest number of matches to the search criteria.</I></PRE>"
      "<PRE><b>Result Pages: </b><BR></PRE>\r\n<PRE></PRE><P>\r\n</HTML>";
  const std::string noMarker = "<form name=\"searcher\"><input name=\"searchStr\"></form>";
  EXPECT_EQ(BuildResultPage(&noMarker, query, {}, Lookup()), expected);
  EXPECT_EQ(logFolder_.Log(), "");
  EXPECT_EQ(BuildResultPage(nullptr, query, {}, Lookup()), expected);
  EXPECT_NE(logFolder_.Log().find(",1, Search form file [searchForm.htm] does not exist.\n"), std::string::npos);
}

}  // namespace
