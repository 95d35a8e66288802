// Searching and viewing end to end: documents submitted to the real server
// over loopback, found through the search form's requests, and opened in
// each format through the interpreter.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdio>

#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using testsupport::Process;
using testsupport::RawHttp;
using testsupport::ReadFile;
using testsupport::ServerSandbox;

// Percent-encodes every byte except ASCII letters and digits, so a space becomes %20 and not '+':
// "Alpha <b>" becomes "Alpha%20%3Cb%3E". Submit relies on this to carry titles with quotes and
// markup in the query string of its request line.
std::string UrlEncode(const std::string& text) {
  std::string encoded;
  for (unsigned char c : text) {
    // Iterating as unsigned char keeps bytes above 127 valid arguments to isalnum, which is
    // undefined for negative values other than EOF.
    if (std::isalnum(c) != 0) {
      encoded += static_cast<char>(c);
    } else {
      // Four bytes hold '%', two uppercase hex digits and the terminating NUL that snprintf
      // writes.
      char escape[4];
      std::snprintf(escape, sizeof escape, "%%%02X", c);
      encoded += escape;
    }
  }
  return encoded;
}

// A one-page PostScript document whose words the indexer reads from its
// "%%(TX)" line.
std::string Document(const std::string& words) {
  // The words go into the file twice: after "%%(TX) " for the indexer, and inside the PostScript
  // string drawn by show. So they must hold no unbalanced parentheses or newline, and the tests
  // pass only plain words.
  return "%!PS\n%%(TX) " + words + "\n/Helvetica findfont 20 scalefont setfont 72 700 moveto (" + words +
         ") show showpage\n";
}

// One HTTP reply split at its blank line. head keeps the status line and headers, each still
// ending in CRLF, so tests can look for a whole "...\r\n" line in it.
struct Reply {
  std::string head;
  std::string body;
};

// For "HTTP/1.0 200 OK\r\nA: b\r\n\r\nX" the separator starts at 21, so head is the first 23
// characters, ending "A: b\r\n", and body is "X". With no blank line the whole text is head and
// body is empty, so body checks fail instead of throwing.
Reply Split(const std::string& raw) {
  const std::size_t end = raw.find("\r\n\r\n");
  if (end == std::string::npos) return {raw, ""};
  return {raw.substr(0, end + 2), raw.substr(end + 4)};
}

// Each test gets a fresh sandbox and server, so document ids start at 1 and submitted_ can predict
// the id each Submit is given.
class SearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The web documents are installed before the server starts; the form test compares the page
    // with searchForm.htm read from the sandbox's web folder.
    sandbox_.InstallWebDocs();
    server_ = sandbox_.StartServer();
    // A failed assertion in SetUp stops the test before its body runs, and prints the server's
    // standard error.
    ASSERT_TRUE(server_->Running()) << server_->Stderr();
  }

  // Stores the document under the next id; the reply names it.
  void Submit(const std::string& title, const std::string& document) {
    // A raw HTTP/1.0 POST whose Content-length is the document's exact byte count; the title
    // travels percent-encoded in the query string.
    const std::string reply =
        RawHttp(sandbox_.Port(), "POST /indexer?title=" + UrlEncode(title) + " HTTP/1.0\r\nContent-length: " +
                                     std::to_string(document.size()) + "\r\n\r\n" + document);
    // submitted_ is advanced before the comparison, so the first call expects "Document Id: 1" and
    // the second "Document Id: 2": ids must follow submission order.
    ASSERT_NE(reply.find("Document Id: " + std::to_string(++submitted_)), std::string::npos) << reply;
  }

  // The server indexes everything queued before it exits; started again it
  // finds every submitted document.
  void WaitUntilIndexed() {
    // The server must take SIGTERM and exit with status 0, which is the point where it finishes
    // the queued indexing. The restarted server then answers searches from what was stored.
    server_->Signal(SIGTERM);
    ASSERT_EQ(server_->Wait(), 0) << server_->Stderr();
    // Replacing the unique_ptr drops the stopped process object; the new server uses the same
    // sandbox and data folder.
    server_ = sandbox_.StartServer();
    ASSERT_TRUE(server_->Running()) << server_->Stderr();
  }

  Reply Get(const std::string& target) {
    return Split(RawHttp(sandbox_.Port(), "GET " + target + " HTTP/1.0\r\n\r\n"));
  }

  // The query goes out as given, so callers write it already encoded, with '+' for spaces.
  Reply Search(const std::string& query) { return Get("/searcher?" + query); }

  // Files of the data folder other than the stores and queue entries.
  std::vector<std::string> DocumentFiles() const {
    // Only names are kept, and they are sorted, so the comparison with an expected vector does not
    // depend on directory order.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(sandbox_.DataFolder())) {
      const std::string extension = entry.path().extension();
      if (extension != ".gdbm" && extension != ".q") names.push_back(entry.path().filename());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  ServerSandbox sandbox_;
  std::unique_ptr<Process> server_;
  int submitted_ = 0;
};

// start=1 asks for the bare search form: the template with its two markers cut out.
TEST_F(SearchTest, TheFormComesFromTheTemplateWithoutMarkers) {
  const Reply reply = Get("/searcher?start=1");
  EXPECT_EQ(reply.head.rfind("HTTP/1.0 200 OK\r\n", 0), 0u);
  EXPECT_NE(reply.head.find("Content-type: text/html; charset=utf-8\r\n"), std::string::npos);
  std::string form = ReadFile(sandbox_.WebFolder() / "searchForm.htm");
  // Each marker must be in the template, and only its first occurrence is removed, matching one
  // substitution per marker.
  for (const std::string marker : {"%%header", "%%results"}) form.erase(form.find(marker), marker.size());
  EXPECT_EQ(reply.body, form);
  EXPECT_NE(reply.body.find("<form class=\"search\" name=\"searcher\""), std::string::npos);
  // No "%%" anywhere means no marker survived into the page.
  EXPECT_EQ(reply.body.find("%%"), std::string::npos);
}

TEST_F(SearchTest, KeywordSearchRanksByMatchesAndShowsTitlesAsText) {
  Submit("Alpha <b>\"quoted\"</b>", Document("cats dogs"));
  Submit("Beta report", Document("cats birds dogs"));
  WaitUntilIndexed();

  // "Dogs+birds" arrives as "Dogs birds" and still finds document 1, whose only match is "dogs",
  // so keywords match regardless of letter case. Document 2 matches twice.
  const Reply reply = Search("searchStr=Dogs+birds&maxResults=10&pageNum=0&searchType=Keyword&imageType=pdfwrite");
  EXPECT_NE(reply.body.find("<PRE><P><B>Docuvelle found 2 document(s) matching:</B> Keyword = \"Dogs birds\"<B>.</B><BR>"
                            "<I>Documents are ranked by the highest number of matches to the search criteria.</I></PRE>"),
            std::string::npos)
      << reply.body;
  // Document 2 holds both words, document 1 one of them.
  const std::size_t second = reply.body.find("            2 <a href=\"javascript:void viewDoc(2)\"");
  // The id is right-aligned in a 13-character column: twelve spaces before a one-digit id here,
  // and eleven before the two-digit ids in the paging test.
  const std::size_t first = reply.body.find("            1 <a href=\"javascript:void viewDoc(1)\"");
  ASSERT_NE(second, std::string::npos);
  ASSERT_NE(first, std::string::npos);
  // Order in the page is ranking order: document 2, with two matching words, comes before document
  // 1, which has one.
  EXPECT_LT(second, first);
  EXPECT_NE(reply.body.find(">Beta report </a> <BR>              "), std::string::npos);
  // The title's '<', '>' and '"' come back as entities, and the next check shows its raw markup
  // appears nowhere.
  EXPECT_NE(reply.body.find(">Alpha &lt;b&gt;&quot;quoted&quot;&lt;/b&gt; </a> "), std::string::npos);
  EXPECT_EQ(reply.body.find("<b>\"quoted\""), std::string::npos);
  // The query is written back into the form.
  const std::size_t field = reply.body.find("name=\"searchStr\"");
  // The 21-character text " value=\"Dogs birds\" >" must end exactly at the first '>' after the
  // field's name, 20 characters further on. So the decoded query is the input's last attribute.
  EXPECT_EQ(reply.body.find(" value=\"Dogs birds\" >", field), reply.body.find('>', field) - 20);
}

// No WaitUntilIndexed here: a Document ID search finds a document straight after its submission,
// before any indexing.
TEST_F(SearchTest, DocumentIdSearchFindsAStoredDocument) {
  Submit("Only one", Document("words"));
  const Reply found = Search("searchStr=1&SubmitSearch=Search&searchType=Document+ID");
  EXPECT_NE(found.body.find("Docuvelle found 1 document(s) matching:</B> Document ID = \"1\"<B>.</B>"), std::string::npos)
      << found.body;
  EXPECT_NE(found.body.find("            1 <a href=\"javascript:void viewDoc(1)\""), std::string::npos);
  EXPECT_NE(found.body.find(">Only one </a> "), std::string::npos);
  // The chosen search type comes back selected in the form.
  EXPECT_NE(found.body.find("<option selected value=\"Document ID\">"), std::string::npos);

  // Id 2 was never given out, so the count is 0.
  const Reply missing = Search("searchStr=2&SubmitSearch=Search&searchType=Document+ID");
  EXPECT_NE(missing.body.find("Docuvelle found 0 document(s) matching:</B> Document ID = \"2\""), std::string::npos);
}

TEST_F(SearchTest, FortyFiveResultsInPagesOfTwo) {
  for (int i = 1; i <= 45; ++i) Submit("Document " + std::to_string(i), Document("common words"));
  WaitUntilIndexed();

  // With two results a page, 45 documents need 23 pages. Links come in blocks of 20 with
  // zero-based indexes, so page 1 shows 1 unlinked, pages 2 to 20 as getPage(1) to getPage(19),
  // and Next>> as getPage(20): the 20 calls counted below.
  const Reply first = Search("searchStr=common&maxResults=2&pageNum=0");
  EXPECT_NE(first.body.find("Docuvelle found 45 document(s)"), std::string::npos);
  EXPECT_NE(first.body.find("<PRE><b>Result Pages: </b> <b>1</b> <a href=\"javascript:void document.searcher.submit()\" "
                            "onClick=\"getPage(1)\""),
            std::string::npos)
      << first.body;
  EXPECT_NE(first.body.find("onClick=\"getPage(19)\" onMouseOver=\"return setStatus('Goto page 20')\" "
                            "onMouseOut=\"return setStatus(lastMsg)\"><b>20</b></a> <a href=\"javascript:void "
                            "document.searcher.submit()\" onClick=\"getPage(20)\" onMouseOver=\"return setStatus('Goto "
                            "next 20 pages')\" onMouseOut=\"return setStatus(lastMsg)\"><b>Next&gt;&gt;</b></a><BR></PRE>"),
            std::string::npos);
  EXPECT_EQ(testsupport::CountOccurrences(first.body, "onClick=\"getPage("), 20);
  // Page 0 shows ids 1 and 2, since equal counts rank the smaller id first.
  EXPECT_NE(first.body.find("viewDoc(1)"), std::string::npos);
  EXPECT_NE(first.body.find("viewDoc(2)"), std::string::npos);
  EXPECT_EQ(first.body.find("viewDoc(3)"), std::string::npos);

  // pageNum is zero-based, so 21 is page 22. It lies in the block 21 to 40, cut off at the last
  // page, 23. Prev goes to getPage(0), and no Next link follows.
  const Reply later = Search("searchStr=common&maxResults=2&pageNum=21");
  EXPECT_NE(later.body.find("<PRE><b>Result Pages: </b> <a href=\"javascript:void document.searcher.submit()\" "
                            "onClick=\"getPage(0)\" onMouseOver=\"return setStatus('Goto previous 20 pages')\" "
                            "onMouseOut=\"return setStatus(lastMsg)\"> <b>&lt;&lt;Prev</b></a> <a "
                            "href=\"javascript:void document.searcher.submit()\" onClick=\"getPage(20)\" "
                            "onMouseOver=\"return setStatus('Goto page 21')\" onMouseOut=\"return "
                            "setStatus(lastMsg)\"><b>21</b></a> <b>22</b> <a href=\"javascript:void "
                            "document.searcher.submit()\" onClick=\"getPage(22)\" onMouseOver=\"return setStatus('Goto "
                            "page 23')\" onMouseOut=\"return setStatus(lastMsg)\"><b>23</b></a><BR></PRE>\r\n"),
            std::string::npos)
      << later.body;
  // Positions 42 and 43 of the ranking: equal counts, smaller ids first.
  EXPECT_NE(later.body.find("           43 <a"), std::string::npos);
  EXPECT_NE(later.body.find("           44 <a"), std::string::npos);
  EXPECT_EQ(testsupport::CountOccurrences(later.body, "javascript:void viewDoc("), 4);
  // The page number is written back into the form.
  EXPECT_NE(later.body.find("name=\"pageNum\"  value=\"21\" >"), std::string::npos);
}

TEST_F(SearchTest, ViewsConvertSendAndRemoveTheirFiles) {
  const std::string document = Document("a page to look at");
  Submit("Viewable", document);

  struct Case {
    std::string type;
    std::string contentType;
    std::string magic;
  };
  // Each row gives the view type in the URL, the Content-type expected and the bytes the body
  // starts with. The TIFF magic is built with an explicit length because the literal's NUL would
  // otherwise end the string after three bytes. "PS" gives a TIFF, while "ps" gives the stored
  // PostScript.
  for (const Case& c : std::vector<Case>{{"pdfwrite", "application/pdf", "%PDF-"},
                                         {"tiffg4", "image/tiff", std::string("II*\0", 4)},
                                         {"PS", "image/tiff", std::string("II*\0", 4)},
                                         {"ps", "application/postscript", "%!PS"}}) {
    SCOPED_TRACE(c.type);
    const Reply reply = Get("/searcher_1." + c.type);
    EXPECT_EQ(reply.head.rfind("HTTP/1.0 200 OK\r\n", 0), 0u) << reply.head;
    EXPECT_NE(reply.head.find("Content-type: " + c.contentType + "\r\n"), std::string::npos) << reply.head;
    // rfind at position 0 is a starts-with test.
    EXPECT_EQ(reply.body.rfind(c.magic, 0), 0u);
    // The "ps" view returns the stored file byte for byte.
    if (c.type == "ps") {
      EXPECT_EQ(reply.body, document);
    }
    // No converted file is left beside the stored document.
    EXPECT_EQ(DocumentFiles(), std::vector<std::string>{"1.ps"});
  }
  // The four conversions leave the stored document unchanged.
  EXPECT_EQ(ReadFile(sandbox_.DataFolder() / "1.ps"), document);
  // The server's standard output carries the interpreter's start-up timing line.
  EXPECT_NE(server_->Stdout().find("init cmd time = "), std::string::npos);
}

TEST_F(SearchTest, MissingDocumentsAndBadIdsGetTheBadRequestPage) {
  Submit("Present", Document("present"));
  // An id that was never stored, an id that is not a number, and a target with no view type.
  for (const std::string target : {"/searcher_7.pdfwrite", "/searcher_x1.pdfwrite", "/searcher_1"}) {
    SCOPED_TRACE(target);
    const Reply reply = Get(target);
    // The status line is expected exactly as the server writes it: 400 followed by "OK".
    EXPECT_EQ(reply.head.rfind("HTTP/1.0 400 OK\r\n", 0), 0u) << reply.head;
    EXPECT_NE(reply.body.find("400 Badly Formed Request"), std::string::npos);
  }
  // Failed views leave no file behind either.
  EXPECT_EQ(DocumentFiles(), std::vector<std::string>{"1.ps"});
}

TEST_F(SearchTest, AStoredDocumentCannotReadOrWriteOtherFiles) {
  const fs::path secret = sandbox_.Root() / "secret.txt";
  testsupport::WriteFile(secret, "topsecretword");
  const fs::path planted = sandbox_.Root() / "planted.txt";
  // Before a normal page, the document tries to read a file in the sandbox root, create another
  // there, and read /etc/passwd. The checks below expect each file operation to end in an
  // invalidfileaccess error, no read text in the reply or the output, no created file, and the
  // first file unchanged.
  Submit("Hostile", "%!PS\n(" + secret.string() + ") (r) file 99 string readstring pop print flush\n(" +
                        planted.string() + ") (w) file closefile\n(/etc/passwd) (r) file 99 string readstring pop "
                        "print flush\n" + Document("hostile"));
  // Viewing runs the document through the interpreter without any indexing.
  const Reply reply = Get("/searcher_1.pdfwrite");
  EXPECT_EQ(reply.body.find("topsecretword"), std::string::npos);
  EXPECT_EQ(reply.body.find("root:"), std::string::npos);
  EXPECT_EQ(server_->Stdout().find("topsecretword"), std::string::npos);
  EXPECT_EQ(server_->Stdout().find("root:"), std::string::npos);
  EXPECT_NE(server_->Stdout().find("invalidfileaccess"), std::string::npos) << server_->Stdout();
  EXPECT_FALSE(fs::exists(planted));
  EXPECT_EQ(ReadFile(secret), "topsecretword");
}

}  // namespace
