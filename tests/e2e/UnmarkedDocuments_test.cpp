// Documents without text-line marks, as any program's PostScript output
// is: the real server extracts their text with the interpreter and finds
// them by the words of their body and of the title they were submitted
// with.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>

#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using testsupport::Process;
using testsupport::RawHttp;
using testsupport::ReadFile;
using testsupport::ServerSandbox;

class UnmarkedDocumentsE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    sandbox_.InstallWebDocs();
    server_ = sandbox_.StartServer();
    ASSERT_TRUE(server_->Running()) << server_->Stderr();
  }
  void TearDown() override {
    server_->Signal(SIGTERM);
    EXPECT_EQ(server_->Wait(), 0) << server_->Stderr();
  }

  // titleInUrl is already encoded for the request line.
  std::string Submit(const std::string& titleInUrl, const std::string& document) {
    return RawHttp(sandbox_.Port(), "POST /indexer?title=" + titleInUrl + " HTTP/1.0\r\nContent-length: " +
                                        std::to_string(document.size()) + "\r\n\r\n" + document);
  }

  // The queue's entry files go once the words are durable.
  bool WaitUntilIndexed() const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
      bool queued = false;
      for (const auto& entry : fs::directory_iterator(sandbox_.DataFolder())) {
        if (entry.path().extension() == ".q") queued = true;
      }
      if (!queued) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

  std::string KeywordSearch(const std::string& words) {
    return RawHttp(sandbox_.Port(), "GET /searcher?searchStr=" + words +
                                        "&maxResults=10&pageNum=0&searchType=Keyword&imageType=pdfwrite HTTP/1.0\r\n\r\n");
  }

  ServerSandbox sandbox_;
  std::unique_ptr<Process> server_;
};

TEST_F(UnmarkedDocumentsE2e, FoundByBodyAndTitleWordsEvenWhenTheInterpreterFails) {
  const std::string printed =
      "%!PS\n/Helvetica findfont 20 scalefont setfont 72 700 moveto (Hello archive world) show showpage\n";
  ASSERT_NE(Submit("Quarterly%20Ledger", printed).find("Document Id: 1\r\n"), std::string::npos);
  // The interpreter gives up on this one: its title still finds it, and
  // the queue goes on past it.
  ASSERT_NE(Submit("Broken%20Ledger", "%!PS\nnosuchoperator\n").find("Document Id: 2\r\n"), std::string::npos);
  ASSERT_TRUE(WaitUntilIndexed()) << ReadFile(sandbox_.LogFile());

  struct Case {
    const char* words;
    const char* found;
    std::vector<int> ids;
  };
  for (const Case& c : {Case{"archive", "found 1 document(s)", {1}}, Case{"Hello+WORLD", "found 1 document(s)", {1}},
                        Case{"quarterly", "found 1 document(s)", {1}}, Case{"ledger", "found 2 document(s)", {1, 2}},
                        Case{"broken", "found 1 document(s)", {2}}, Case{"nosuchoperator", "found 0 document(s)", {}},
                        Case{"helvetica", "found 0 document(s)", {}}}) {
    const std::string reply = KeywordSearch(c.words);
    EXPECT_NE(reply.find(std::string("Docuvelle ") + c.found), std::string::npos) << c.words << "\n" << reply;
    for (int id : c.ids) {
      EXPECT_NE(reply.find("javascript:void viewDoc(" + std::to_string(id) + ")"), std::string::npos)
          << c.words << " " << id;
    }
  }
  EXPECT_NE(ReadFile(sandbox_.LogFile())
                .find("Error extracting the text of postscript file " + (sandbox_.DataFolder() / "2.ps").string()),
            std::string::npos);
}

}  // namespace
