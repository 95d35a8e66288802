// The submit command end to end: PDF, PostScript and text files turned into
// marked documents, posted to the real server over loopback, found by words
// of their body and of their title, and viewed; failures named per file;
// the watched folder filing what arrives.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <algorithm>
#include <regex>
#include <thread>

#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using testsupport::Process;
using testsupport::RawHttp;
using testsupport::ReadFile;
using testsupport::ServerSandbox;
using testsupport::WriteFile;

fs::path SubmitProgram() { return testsupport::BuildDir() / "submit" / "docuvelle-submit"; }

// A PostScript program that names its title for the PDF writer.
constexpr const char* kPdfSource =
    "%!PS\n[ /Title (Harbour ledger) /DOCINFO pdfmark\n"
    "/Helvetica findfont 18 scalefont setfont 72 700 moveto (walrus sandwich accounts) show showpage\n";

constexpr const char* kUnmarkedPostScript =
    "%!PS-Adobe-3.0\n%%Title: Orchard inventory\n%%EndComments\n"
    "/Times-Roman findfont 18 scalefont setfont 72 700 moveto (pelican umbrella count) show showpage\n";

constexpr const char* kText = "Kettle quokka lantern\n\tSecond line (with parentheses) and a backslash \\\n";

class SubmitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sandbox_.InstallWebDocs();
    server_ = sandbox_.StartServer();
    ASSERT_TRUE(server_->Running()) << server_->Stderr();
  }

  std::string ServerUrl() const { return "http://127.0.0.1:" + std::to_string(sandbox_.Port()); }

  std::unique_ptr<Process> Submit(const std::vector<std::string>& args, const std::string& input = "") {
    auto process = std::make_unique<Process>(SubmitProgram(), args, files_.Path(), sandbox_.Env(), input);
    process->Wait(std::chrono::seconds(120));
    return process;
  }

  // A PDF made by the interpreter's PDF writer, run as the server runs it.
  fs::path MakePdf(const std::string& name) {
    WriteFile(files_.Path() / "source.ps", kPdfSource);
    Process convert(testsupport::ServerProgram(),
                    {"--convert", "/usr/share/ghostscript", "pdfwrite", (files_.Path() / "source.ps").string(),
                     (files_.Path() / name).string()},
                    files_.Path(), sandbox_.Env());
    EXPECT_EQ(convert.Wait(std::chrono::seconds(60)), 0) << convert.Stderr();
    fs::remove(files_.Path() / "source.ps");
    return files_.Path() / name;
  }

  // The ids the command printed, in order.
  static std::vector<int> Ids(const std::string& output) {
    std::vector<int> ids;
    const std::regex line(": document ([0-9]+), http://[^ \n]*searcher\\?searchStr=\\1&");
    for (auto it = std::sregex_iterator(output.begin(), output.end(), line); it != std::sregex_iterator(); ++it) {
      ids.push_back(std::stoi((*it)[1]));
    }
    return ids;
  }

  // True when a keyword search for the word lists the document (asked
  // until the indexer got there).
  bool Found(const std::string& word, int id) {
    const std::string page = testsupport::SearchUntilListed(sandbox_.Port(), word, id, std::chrono::seconds(30));
    return page.find("viewDoc(" + std::to_string(id) + ")") != std::string::npos;
  }

  // The id the command printed for the file; 0 when none.
  static int IdOf(const std::string& output, const std::string& name) {
    const std::size_t at = output.find(name + ": document ");
    return at == std::string::npos ? 0 : std::atoi(output.c_str() + at + name.size() + 11);
  }

  bool Viewable(int id) {
    const std::string pdf = RawHttp(sandbox_.Port(), "GET /searcher_" + std::to_string(id) + ".pdfwrite HTTP/1.0\r\n\r\n");
    return pdf.find("\r\n\r\n%PDF-") != std::string::npos;
  }

  ServerSandbox sandbox_;
  std::unique_ptr<Process> server_;
  testsupport::TempDir files_;
};

TEST_F(SubmitTest, EveryKindOfDocumentIsFoundByBodyAndTitleAndViewed) {
  const fs::path pdf = MakePdf("statement.pdf");
  WriteFile(files_.Path() / "scan.ps", kUnmarkedPostScript);
  WriteFile(files_.Path() / "marmalade.txt", kText);
  const auto several = Submit({"--server", ServerUrl(), pdf.string(), "scan.ps", "marmalade.txt"});
  ASSERT_EQ(several->Wait(), 0) << several->Stderr();
  const auto fromInput = Submit({"--server", ServerUrl(), "--title", "Zeppelin memo", "--keywords", "quince tariff", "-"},
                                "Nothing but plain words about gazebos\n");
  ASSERT_EQ(fromInput->Wait(), 0) << fromInput->Stderr();

  const std::vector<int> ids = Ids(several->Stdout());
  ASSERT_EQ(ids.size(), 3u) << several->Stdout();
  ASSERT_EQ(Ids(fromInput->Stdout()).size(), 1u) << fromInput->Stdout();
  const int inputId = Ids(fromInput->Stdout())[0];
  const struct {
    int id;
    std::string bodyWord;
    std::string titleWord;
  } cases[] = {
      {ids[0], "walrus", "harbour"},      // the PDF's own title
      {ids[1], "pelican", "orchard"},     // the PostScript title comment
      {ids[2], "quokka", "marmalade"},    // the file name
      {inputId, "gazebos", "zeppelin"},   // the title asked for
  };
  for (const auto& each : cases) {
    EXPECT_TRUE(Found(each.bodyWord, each.id)) << each.bodyWord;
    EXPECT_TRUE(Found(each.titleWord, each.id)) << each.titleWord;
    EXPECT_TRUE(Viewable(each.id)) << each.id;
  }
  EXPECT_TRUE(Found("quince", inputId)) << "keywords";
  EXPECT_TRUE(Found("parentheses", ids[2])) << "every line of the text";
}

TEST_F(SubmitTest, FailuresAreNamedPerFileAndTheRestGoesOn) {
  WriteFile(files_.Path() / "picture.png", std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16));
  WriteFile(files_.Path() / "note.txt", "a perfectly good note\n");
  WriteFile(files_.Path() / "broken.ps", "%!PS\n/page { undefined-procedure } def page showpage\n");
  const auto mixed = Submit({"--server", ServerUrl(), "picture.png", "missing.pdf", "broken.ps", "note.txt"});
  EXPECT_EQ(mixed->Wait(), 1);
  EXPECT_NE(mixed->Stderr().find("broken.ps: the interpreter could not read it as PostScript"), std::string::npos)
      << mixed->Stderr();
  EXPECT_NE(mixed->Stderr().find("3 of 4 files failed"), std::string::npos) << mixed->Stderr();
  EXPECT_NE(mixed->Stderr().find("picture.png: not a document"), std::string::npos) << mixed->Stderr();
  EXPECT_NE(mixed->Stderr().find("missing.pdf: cannot read it: No such file or directory"), std::string::npos)
      << mixed->Stderr();
  EXPECT_EQ(Ids(mixed->Stdout()).size(), 1u) << mixed->Stdout();

  const auto unreachable =
      Submit({"--server", "http://127.0.0.1:" + std::to_string(testsupport::FreePort()), "note.txt"});
  EXPECT_EQ(unreachable->Wait(), 1);
  EXPECT_NE(unreachable->Stderr().find("note.txt: server unreachable at http://127.0.0.1:"), std::string::npos)
      << unreachable->Stderr();

  // The server never overwrites a stored document: a file in the way of
  // the next id makes it refuse.
  const int next = Ids(mixed->Stdout())[0] + 1;
  WriteFile(sandbox_.DataFolder() / (std::to_string(next) + ".ps"), "%!PS\n");
  const auto refused = Submit({"--server", ServerUrl(), "note.txt"});
  EXPECT_EQ(refused->Wait(), 1);
  EXPECT_NE(refused->Stderr().find("note.txt: refused by the server (HTTP 500"), std::string::npos)
      << refused->Stderr();
}

class WatchTest : public SubmitTest {
 protected:
  fs::path Inbox() const { return files_.Path() / "inbox"; }

  std::unique_ptr<Process> StartWatching() {
    return std::make_unique<Process>(SubmitProgram(), std::vector<std::string>{"--server", ServerUrl(), "--watch", Inbox().string()},
                                     files_.Path(), sandbox_.Env());
  }

  // The names in the folder once it holds count of them (or the time is up).
  static std::vector<std::string> WaitForFiles(const fs::path& folder, std::size_t count) {
    std::vector<std::string> names;
    for (int attempt = 0; attempt < 1200 && names.size() < count; ++attempt) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      names.clear();
      std::error_code ignored;
      for (const auto& entry : fs::directory_iterator(folder, ignored)) names.push_back(entry.path().filename());
      std::sort(names.begin(), names.end());
    }
    return names;
  }
};

TEST_F(WatchTest, FilesThatArriveAreSubmittedAndFiledAway) {
  fs::create_directories(Inbox());
  WriteFile(Inbox() / "before.txt", "already waiting albatross\n");  // there at start
  auto watcher = StartWatching();
  ASSERT_EQ(WaitForFiles(Inbox() / "done", 1), std::vector<std::string>{"before.txt"}) << watcher->Stderr();

  WriteFile(Inbox() / "written.txt", "written in place bassoon\n");  // closed after writing
  WriteFile(files_.Path() / "moved.ps", kUnmarkedPostScript);
  fs::rename(files_.Path() / "moved.ps", Inbox() / "moved.ps");       // moved in whole
  WriteFile(Inbox() / "broken.bin", std::string("\0\1\2", 3));
  const std::vector<std::string> done{"before.txt", "moved.ps", "written.txt"};
  EXPECT_EQ(WaitForFiles(Inbox() / "done", 3), done) << watcher->Stderr();
  const std::vector<std::string> failed{"broken.bin", "broken.bin.reason.txt"};
  EXPECT_EQ(WaitForFiles(Inbox() / "failed", 2), failed) << watcher->Stderr();
  EXPECT_NE(ReadFile(Inbox() / "failed" / "broken.bin.reason.txt").find("not a document"), std::string::npos);

  watcher->Signal(SIGTERM);
  EXPECT_EQ(watcher->Wait(), 0) << watcher->Stderr();
  EXPECT_EQ(Ids(watcher->Stdout()).size(), 3u) << watcher->Stdout();
  const std::pair<std::string, std::string> filed[] = {
      {"before.txt", "albatross"}, {"written.txt", "bassoon"}, {"moved.ps", "pelican"}};
  for (const auto& [name, word] : filed) {
    EXPECT_TRUE(Found(word, IdOf(watcher->Stdout(), name))) << name;
  }
}

// A file in hand when the watcher stopped: one the server had stored moves
// on without a second submission; one it may not have got is sent again.
TEST_F(WatchTest, ARestartFinishesWhatWasInHandWithoutSubmittingTwice) {
  const fs::path sending = Inbox() / ".sending";
  fs::create_directories(sending);
  WriteFile(sending / "stored.txt", "stored before the crash\n");
  WriteFile(sending / "stored.txt.stored", "1 http://127.0.0.1/searcher?searchStr=1\n");
  WriteFile(sending / "unsure.txt", "perhaps never arrived narwhal\n");
  auto watcher = StartWatching();
  const std::vector<std::string> done{"stored.txt", "unsure.txt"};
  EXPECT_EQ(WaitForFiles(Inbox() / "done", 2), done) << watcher->Stderr();
  watcher->Signal(SIGINT);
  EXPECT_EQ(watcher->Wait(), 0) << watcher->Stderr();
  EXPECT_TRUE(fs::is_empty(sending));
  const std::vector<int> ids = Ids(watcher->Stdout());
  ASSERT_EQ(ids.size(), 1u) << watcher->Stdout();
  EXPECT_TRUE(Found("narwhal", ids[0]));
}

}  // namespace
