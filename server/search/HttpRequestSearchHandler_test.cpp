/*
 * Exercises the search handler end to end against fake sources of words, titles and document paths
 * and a converter that runs on the calling thread. Each test checks the exact headers, page text,
 * canned codes, sent files and log lines that come out. The fixture points the settings at
 * temporary web and data folders before any handler exists, and it writes the template before it
 * makes the handler, because the handler reads the template only when it is constructed. The cases
 * cover the form page, keyword and document-id searches, failed header sends, and views that
 * convert a stored document, send it and clean up.
 */
#include "server/search/HttpRequestSearchHandler.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "server/search/InProcessConversions.h"
#include "server/shell/ServerSettings.h"
#include "tests/support/FakeHttpRequest.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::WriteFile;

// A stored document that converts without error; the view tests copy it into the data folder as
// 12.ps and check afterwards that its bytes are unchanged.
constexpr const char* kDocument = testsupport::kOnePageDocument;

// Words, titles and a data folder held by the test.
class FakeSources : public SearchSources {
 public:
  explicit FakeSources(fs::path dataFolder) : dataFolder_(std::move(dataFolder)) {}

  // Records every word asked for, duplicates included, so tests can check which lookups the
  // handler made; an unknown word yields null, a known one a fresh record holding its ids in the
  // listed order.
  std::unique_ptr<WordEntry> FindWord(const std::string& word) override {
    lookedUp.push_back(word);
    auto found = words.find(word);
    if (found == words.end()) return nullptr;
    auto entry = std::make_unique<WordEntry>(word.data(), static_cast<int>(word.size()));
    for (std::int32_t id : found->second) entry->AddDocument(id);
    return entry;
  }
  // Every listing carries time stamp zero, so each result line shows the local time of second
  // zero.
  std::optional<DocumentListing> FindDocument(std::uint32_t id) override {
    auto found = titles.find(id);
    if (found == titles.end()) return std::nullopt;
    return DocumentListing{found->second, 0};
  }
  // Only all-digit ids map to a path; the empty text, x12 and 1x2 yield none. The path is built
  // whether or not the file exists, so 13 gets a path to a missing file.
  std::optional<std::string> DocumentPath(const std::string& idText) override {
    if (idText.empty() || idText.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    return (dataFolder_ / (idText + ".ps")).string();
  }

  std::map<std::string, std::vector<std::int32_t>> words;
  std::map<std::uint32_t, std::string> titles;
  std::vector<std::string> lookedUp;

 private:
  fs::path dataFolder_;
};

class SearchHandlerTest : public ::testing::Test {
 protected:
  SearchHandlerTest() {
    // Appending an empty component leaves a trailing separator on the web folder path.
    Settings().webFolder = (web_.Path() / "").string();
    Settings().GSPath = "/usr/share/ghostscript";
  }

  // The handler reads its template when it is made.
  std::unique_ptr<HttpRequestSearchHandler> MakeHandler(const std::optional<std::string>& form) {
    // With no form nothing is written here, so a template left by an earlier case has to be
    // removed by the caller first.
    if (form) WriteFile(web_.Path() / "searchForm.htm", *form);
    auto handler = std::make_unique<HttpRequestSearchHandler>();
    auto sources = std::make_unique<FakeSources>(data_.Path());
    // A raw pointer kept so tests can fill words and titles after ownership moved into the
    // handler; it is valid only while that handler lives.
    sources_ = sources.get();
    handler->SetSources(std::move(sources));
    // Conversions finish on the test thread, so every view has been answered when HandleRequest
    // returns.
    handler->SetConverter(std::make_unique<InProcessConversions>());
    return handler;
  }

  std::string Log() const { return logFolder_.Log(); }
  fs::path DataFile(const std::string& name) const { return data_.Path() / name; }

  // Looping tests delete the log file in this folder between cases, so each case's log lines are
  // checked on their own.
  testsupport::TempCurrentDir logFolder_;
  testsupport::TempDir web_;
  testsupport::TempDir data_;
  FakeSources* sources_ = nullptr;
};

// A minimal template: a form named searcher with a searchStr field where the query is echoed back,
// and two %% markers whose bracketed neighbours show what survives around them.
constexpr const char* kForm = "<form name=\"searcher\"><input name=\"searchStr\"></form>%%header[middle]%%results[end]";

TEST_F(SearchHandlerTest, StartGetsTheFormWithTheMarkersRemoved) {
  auto handler = MakeHandler(kForm);
  FakeHttpRequest request;
  request.Param("start", "1");
  handler->HandleRequest(request);
  // One 200 HTML header; the first SendData ends the header block and the second carries the whole
  // template with both markers cut out.
  EXPECT_EQ(request.headers, std::vector<std::string>{"200 .html"});
  EXPECT_EQ(request.data, (std::vector<std::string>{"\r\n", "<form name=\"searcher\"><input name=\"searchStr\"></form>[middle][end]"}));
  EXPECT_EQ(Log(), "");
}

TEST_F(SearchHandlerTest, FormPagesForMissingEmptyOrMarkerlessTemplates) {
  const std::string builtIn = "<HTML><TITLE>Search Results</TITLE>\r\n<H1>Search Results</H1><P>\r\n</HTML>";
  struct Case {
    std::optional<std::string> form;
    std::string page;
    bool logged;
  };
  // Missing and empty templates both give the built-in page and log that the form file does not
  // exist; a markerless template also gives the built-in page but is not logged; a template with
  // only the header marker is kept, with the marker cut out.
  const std::vector<Case> cases{{std::nullopt, builtIn, true},
                                {"", builtIn, true},
                                {"<p>no markers</p>", builtIn, false},
                                {"a%%headerb", "ab", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form.value_or("(none)"));
    // Each case starts with neither a template file nor a log, so neither leaks in from the case
    // before.
    fs::remove(web_.Path() / "searchForm.htm");
    fs::remove(logFolder_.Path() / "Docuvelle Log.txt");
    auto handler = MakeHandler(c.form);
    FakeHttpRequest request;
    // An empty start value still selects the form, since only the parameter's presence counts.
    request.Param("start", "");
    handler->HandleRequest(request);
    EXPECT_EQ(request.Page(), c.page);
    EXPECT_EQ(Log().find(",1, Search form file [searchForm.htm] does not exist.\n") != std::string::npos, c.logged);
  }
}

TEST_F(SearchHandlerTest, SearchTextMakesItASearchEvenWithStart) {
  auto handler = MakeHandler(kForm);
  // cat matches 7 and 3, dog only 3; the text names cat twice, so 3 is counted three times and 7
  // twice.
  sources_->words = {{"cat", {7, 3}}, {"dog", {3}}};
  sources_->titles = {{3, "three"}, {7, "seven"}};
  FakeHttpRequest request;
  request.Param("start", "1").Param("searchStr", "Cat  dog cat");
  handler->HandleRequest(request);
  // Words are lowered and split at blanks, the double blank yields no empty word, and the repeated
  // cat is looked up a second time rather than reused.
  EXPECT_EQ(sources_->lookedUp, (std::vector<std::string>{"cat", "dog", "cat"}));
  const std::string page = request.Page();
  // The summary echoes the text exactly as typed, case and double blank included, while the count
  // is of distinct documents.
  EXPECT_NE(page.find("Docuvelle found 2 document(s) matching:</B> Keyword = \"Cat  dog cat\"<B>.</B>"), std::string::npos);
  // 3 matched three times, 7 twice.
  EXPECT_LT(page.find(">three </a>"), page.find(">seven </a>"));
  EXPECT_NE(page.find("name=\"searchStr\" value=\"Cat  dog cat\" >"), std::string::npos);
  // Both markers of the template have been replaced.
  EXPECT_EQ(page.find("%%"), std::string::npos);
}

TEST_F(SearchHandlerTest, EmptySearchTextFindsNothing) {
  auto handler = MakeHandler(kForm);
  FakeHttpRequest request;
  request.Param("searchStr", "");
  handler->HandleRequest(request);
  EXPECT_TRUE(sources_->lookedUp.empty());
  // An empty text yields no words, so nothing is looked up, yet the page bar and the result list
  // are still written, just empty.
  EXPECT_NE(request.Page().find("found 0 document(s)"), std::string::npos);
  EXPECT_NE(request.Page().find("<PRE><b>Result Pages: </b><BR></PRE>\r\n<PRE></PRE>"), std::string::npos);
}

TEST_F(SearchHandlerTest, DocumentIdSearchLooksForTheFile) {
  auto handler = MakeHandler(kForm);
  sources_->titles = {{12, "twelve"}};
  WriteFile(DataFile("12.ps"), kDocument);
  // Only the all-digit id whose file exists is found: 13 has a path but no file, x12 has no path
  // at all.
  for (const auto& [text, found] : std::vector<std::pair<std::string, bool>>{{"12", true}, {"13", false}, {"x12", false}}) {
    FakeHttpRequest request;
    request.Param("searchStr", text).Param("searchType", "Document ID");
    handler->HandleRequest(request);
    EXPECT_EQ(request.Page().find("found 1 document(s) matching:</B> Document ID = \"12\"") != std::string::npos, found)
        << text;
    EXPECT_EQ(request.Page().find(">twelve </a>") != std::string::npos, found) << text;
  }
  EXPECT_TRUE(sources_->lookedUp.empty());  // no word was looked up
}

TEST_F(SearchHandlerTest, HeaderFailuresStopTheSearch) {
  auto handler = MakeHandler(kForm);
  FakeHttpRequest noHeader;
  // A refused header stops the handler before any data is sent and before any word is looked up.
  noHeader.headerSucceeds = false;
  noHeader.Param("searchStr", "cat");
  handler->HandleRequest(noHeader);
  EXPECT_TRUE(noHeader.data.empty());
  EXPECT_TRUE(sources_->lookedUp.empty());
  EXPECT_NE(Log().find(",0, HttpRequestSearchHandler::doSearch() -SendReplyHeader failed.\n"), std::string::npos);

  FakeHttpRequest noHeaderEnd;
  // The first SendData, which ends the header block, fails, and the form body is never sent: only
  // that one call is recorded.
  noHeaderEnd.failingDataCall = 1;
  noHeaderEnd.Param("start", "1");
  handler->HandleRequest(noHeaderEnd);
  EXPECT_EQ(noHeaderEnd.data.size(), 1u);
  EXPECT_NE(Log().find(",0, HttpRequestSearchHandler::doSearch() -SendData 1 failed.\n"), std::string::npos);

  FakeHttpRequest noPage;
  // The second SendData, the form body itself, fails and is logged as a failed load of the
  // template.
  noPage.failingDataCall = 2;
  noPage.Param("start", "1");
  handler->HandleRequest(noPage);
  EXPECT_NE(Log().find(",0, HttpRequestSearchHandler::HandleRequest - failed to load initial search page [searchForm.htm].\n"),
            std::string::npos);
}

// The view flow: what was sent, what the canned replies were, and what
// is left in the data folder afterwards.
TEST_F(SearchHandlerTest, ViewsSendTheConvertedFileAndRemoveIt) {
  auto handler = MakeHandler(kForm);
  WriteFile(DataFile("12.ps"), kDocument);
  struct Case {
    std::string target;
    std::string sentName;
    std::string magic;
  };
  // The suffix after the underscore selects the output: tiffg4 gives a TIFF, pdfwrite a PDF,
  // upper-case PS a TIFF, and lower-case ps sends the stored file itself unconverted.
  for (const Case& c : std::vector<Case>{{"/searcher_12.tiffg4", "12.tif", std::string("II*\0", 4)},
                                         {"/searcher_12.pdfwrite", "12.pdf", "%PDF-"},
                                         {"/searcher_12.PS", "12.tif", std::string("II*\0", 4)},
                                         {"/searcher_12.ps", "12.ps", "%!PS"}}) {
    SCOPED_TRACE(c.target);
    // The target carries the document id and the device after the handler's name and an
    // underscore.
    FakeHttpRequest request(c.target);
    ::testing::internal::CaptureStdout();
    handler->HandleRequest(request);
    ::testing::internal::GetCapturedStdout();
    ASSERT_EQ(request.sentFiles.size(), 1u);
    EXPECT_EQ(fs::path(request.sentFiles[0]).filename(), c.sentName);
    // rfind from position 0 checks that the sent bytes begin with the expected signature.
    EXPECT_EQ(request.sentContents[0].rfind(c.magic, 0), 0u);
    EXPECT_TRUE(request.cannedCodes.empty());
    // A converted file lies in a folder of its own, gone once it was sent.
    if (c.sentName != "12.ps") {
      EXPECT_FALSE(fs::exists(fs::path(request.sentFiles[0]).parent_path()));
    }
    // Only the stored document remains.
    EXPECT_EQ(std::distance(fs::directory_iterator(data_.Path()), fs::directory_iterator()), 1);
    EXPECT_EQ(ReadFile(DataFile("12.ps")), kDocument);
  }
}

TEST_F(SearchHandlerTest, BadViewsGetTheCannedBadRequestPage) {
  auto handler = MakeHandler(kForm);
  WriteFile(DataFile("12.ps"), kDocument);
  struct Case {
    std::string target;
    std::string logLine;  // besides the "insufficient parameters" line
  };
  // The first two targets lack a device or an id and produce only the shared
  // insufficient-parameters line; 99 is well formed but has no file; 1x2 maps to no path at all.
  for (const Case& c : std::vector<Case>{
           {"/searcher_12", ""},
           {"/searcher?x=1", ""},
           {"/searcher_99.pdfwrite",
            ",1, HttpRequestSearchHandler:viewDocument - request to view document id 99 failed, document not found.\n"},
           {"/searcher_1x2.pdfwrite", ",0, Failed request to view document 1x2\n"}}) {
    SCOPED_TRACE(c.target);
    fs::remove(logFolder_.Path() / "Docuvelle Log.txt");
    FakeHttpRequest request(c.target);
    handler->HandleRequest(request);
    EXPECT_EQ(request.cannedCodes, std::vector<int>{400});
    EXPECT_TRUE(request.sentFiles.empty());
    // An empty expected line is found in any log, so the first two cases check only the shared
    // line.
    EXPECT_NE(Log().find(c.logLine), std::string::npos) << Log();
    EXPECT_NE(Log().find(",1, HttpRequestSearchHandler::HandleRequest - insufficient parameters to search or view "
                         "documents\n"),
              std::string::npos);
  }
}

TEST_F(SearchHandlerTest, AFailedSendStillRemovesTheConvertedFile) {
  auto handler = MakeHandler(kForm);
  WriteFile(DataFile("12.ps"), kDocument);
  FakeHttpRequest request("/searcher_12.pdfwrite");
  // The conversion succeeds and only the send fails, so the reply falls back to the canned 400
  // after the file was offered.
  request.fileSucceeds = false;
  ::testing::internal::CaptureStdout();
  handler->HandleRequest(request);
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(request.cannedCodes, std::vector<int>{400});
  ASSERT_EQ(request.sentFiles.size(), 1u);
  // The logged path is the recorded one, inside the conversion's private folder.
  EXPECT_NE(Log().find(",0, HttpRequestSearchHandler::viewDocument() -SendFile " + request.sentFiles[0] + " failed.\n"),
            std::string::npos);
  EXPECT_FALSE(fs::exists(request.sentFiles[0]));
}

TEST_F(SearchHandlerTest, AFailedConversionIsABadRequest) {
  auto handler = MakeHandler(kForm);
  // A valid PostScript start followed by an undefined operator, so the conversion fails and
  // nothing is sent.
  WriteFile(DataFile("12.ps"), "%!PS\nnosuchoperator\n");
  FakeHttpRequest request("/searcher_12.tiffg4");
  ::testing::internal::CaptureStdout();
  handler->HandleRequest(request);
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(request.cannedCodes, std::vector<int>{400});
  EXPECT_TRUE(request.sentFiles.empty());
  EXPECT_NE(Log().find(",0, Failed request to view document 12\n"), std::string::npos);
}

}  // namespace
