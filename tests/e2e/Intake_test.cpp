// Documents in: the real server in a sandbox takes documents from curl,
// stores, records and queues them, and its indexer thread records their
// words, also across a normal exit and a crash.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace testsupport;
using Ids = std::vector<int>;

// Runs a program to its end and gives what it printed.
std::string RunProgram(const std::string& name, const std::vector<std::string>& args, const fs::path& cwd,
                       const std::string& input = "") {
  const fs::path program = FindProgram(name);
  EXPECT_FALSE(program.empty()) << name << " is not installed";
  if (program.empty()) return {};
  Process process(program, args, cwd, {}, input);
  EXPECT_NE(process.Wait(), -1) << name << " did not end";
  return process.Stdout();
}

// The document a test submits: a title line, keywords, text lines, and
// bytes of every kind that must be stored unchanged.
std::string Document(const std::string& word) {
  const std::string keywords = "Keyword%" + word + "kw";
  return std::string("%!PS-Adobe-3.0\r\n%title:Title ") + word + "title\r\n" +
         "%keywords-size:" + std::to_string(keywords.size()) + "\r\n%keywords-content:\r\n" + keywords + "\r\n" +
         "%%(TX)Common text " + word + "\r\n(unmarked) show\n" + std::string("\x00\x01\xFE\xFF\r\n", 6) +
         "%%(TX)after the zero byte\n";
}

class IntakeE2e : public ::testing::Test {
 protected:
  fs::path Data() const { return sandbox_.DataFolder(); }
  fs::path DocumentFile(int id) const { return Data() / (std::to_string(id) + ".ps"); }

  // Submits the document with curl; the whole reply, header included.
  std::string Submit(const std::string& titleInUrl, const std::string& document) {
    const fs::path upload = sandbox_.Root() / "upload.ps";
    WriteFile(upload, document);
    const std::string url = "http://127.0.0.1:" + std::to_string(sandbox_.Port()) + "/indexer?title=" + titleInUrl;
    return RunProgram("curl", {"-s", "-i", "--http1.0", "--data-binary", "@" + upload.string(), url}, sandbox_.Root());
  }

  // The ids words.gdbm holds for the word, read with gdbm's own tool
  // (without its lock: the server holds the file open).
  Ids WordIds(const std::string& word) const {
    const std::string text = RunProgram("gdbmtool", {"-r", "-l", "-q", (Data() / "words.gdbm").string()},
                                        sandbox_.Root(), "define content { int id[100000] }\nfetch " + word + "\n");
    Ids ids;
    const std::size_t open = text.find("id={");
    if (open == std::string::npos) return ids;
    std::istringstream items(text.substr(open + 4, text.find('}', open) - open - 4));
    for (std::string item; std::getline(items, item, ',');) {
      if (item.find_first_of("0123456789") != std::string::npos && item.find('(') == std::string::npos) {
        ids.push_back(std::stoi(item));
      }
    }
    std::sort(ids.begin(), ids.end());
    return ids;
  }

  std::string TitleRecord(int id) const {
    const std::string text =
        RunProgram("gdbmtool", {"-r", "-l", "-q", (Data() / "docTitles.gdbm").string()}, sandbox_.Root(),
                   "define key int\ndefine content { int stamp, stringz title }\nfetch " + std::to_string(id) + "\n");
    const std::size_t at = text.find("title=");
    return at == std::string::npos ? "(none)" : text.substr(at + 6, text.find('\n', at) - at - 6);
  }

  bool RegistryHoldsFileId(int id) const {
    char line[64];
    std::snprintf(line, sizeof line, "\"FileId\"=dword:%08x", id);
    return ReadFile(sandbox_.RegistryFile()).find(line) != std::string::npos;
  }

  std::vector<std::string> EntryFiles() const {
    std::vector<std::string> names;
    for (const auto& item : fs::directory_iterator(Data())) {
      if (item.path().extension() == ".q") names.push_back(item.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  bool WaitUntilEntryFilesAtMost(std::size_t count) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (EntryFiles().size() > count) {
      if (std::chrono::steady_clock::now() >= deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
  }

  // An entry file left from an earlier run (document 1) names a pipe: the
  // indexer thread waits at it until ReleaseIndexer, so the documents
  // submitted meanwhile (from id 2 on) stay queued with their entry files.
  void BlockIndexer() {
    MakeFifo(Data() / "gate");
    WriteFile(Data() / "1.q", (Data() / "gate").string() + ",1");
  }
  void ReleaseIndexer() { EXPECT_TRUE(ReleaseFifoReader(Data() / "gate")); }

  static std::string ExpectedReplyBody(int id) {
    const std::string idText = std::to_string(id);
    return "Document has been indexed and stored\r\n"
           "Document Id: " + idText + "\r\n"
           "You can find this document by going to the URL searcher?searchStr=" + idText +
           "&SubmitSearch=Search&searchType=Document+ID\r\n";
  }

  ServerSandbox sandbox_;
};

TEST_F(IntakeE2e, SubmittedDocumentIsStoredRecordedQueuedAndIndexed) {
  BlockIndexer();
  auto server = sandbox_.StartServer();
  ASSERT_TRUE(server->Running()) << server->Stderr();

  const std::string document = Document("alpha");
  const std::string reply = Submit("Quarterly%20Report", document);
  EXPECT_EQ(reply.rfind("HTTP/1.0 200", 0), 0u) << reply;
  const std::size_t headerEnd = reply.find("\r\n\r\n");
  ASSERT_NE(headerEnd, std::string::npos) << reply;
  EXPECT_EQ(reply.substr(headerEnd + 4), ExpectedReplyBody(2));

  EXPECT_EQ(ReadFile(DocumentFile(2)), document);
  EXPECT_EQ(ReadFile(Data() / "2.q"), DocumentFile(2).string() + ",2");
  EXPECT_EQ(TitleRecord(2), "Quarterly Report");
  EXPECT_TRUE(RegistryHoldsFileId(3));

  const std::string second = Submit("Second", Document("beta"));
  EXPECT_NE(second.find(ExpectedReplyBody(3)), std::string::npos) << second;
  EXPECT_EQ(EntryFiles(), (std::vector<std::string>{"1.q", "2.q", "3.q"}));
  EXPECT_TRUE(WordIds("common").empty());

  ReleaseIndexer();
  ASSERT_TRUE(WaitUntilEntryFilesAtMost(0)) << ReadFile(sandbox_.LogFile());
  for (const char* word : {"common", "text", "title", "keyword"}) EXPECT_EQ(WordIds(word), (Ids{2, 3})) << word;
  for (const char* word : {"alphatitle", "alphakw", "alpha"}) EXPECT_EQ(WordIds(word), Ids{2}) << word;
  for (const char* word : {"Common", "unmarked", "after", "zero"}) EXPECT_TRUE(WordIds(word).empty()) << word;

  server->Signal(SIGTERM);
  EXPECT_EQ(server->Wait(), 0);
}

TEST_F(IntakeE2e, RefusedSubmissionsLeaveNothingBehind) {
  auto server = sandbox_.StartServer();
  ASSERT_TRUE(server->Running()) << server->Stderr();

  EXPECT_EQ(Submit("", Document("x")).rfind("HTTP/1.0 400", 0), 0u);
  EXPECT_EQ(Submit("Empty", "").rfind("HTTP/1.0 500", 0), 0u);
  WriteFile(DocumentFile(1), "already here");
  EXPECT_EQ(Submit("Clash", Document("x")).rfind("HTTP/1.0 500", 0), 0u);

  EXPECT_EQ(ReadFile(DocumentFile(1)), "already here");
  EXPECT_TRUE(EntryFiles().empty());
  EXPECT_EQ(TitleRecord(1), "(none)");
  EXPECT_TRUE(RegistryHoldsFileId(1));

  server->Signal(SIGTERM);
  EXPECT_EQ(server->Wait(), 0);
}

TEST_F(IntakeE2e, ExitWaitsUntilEveryQueuedDocumentIsIndexed) {
  BlockIndexer();
  auto server = sandbox_.StartServer();
  ASSERT_TRUE(server->Running()) << server->Stderr();
  for (const char* word : {"one", "two", "three"}) Submit(word, Document(word));
  ASSERT_EQ(EntryFiles(), (std::vector<std::string>{"1.q", "2.q", "3.q", "4.q"}));

  server->Signal(SIGTERM);
  // The indexer still waits at the gate with all three documents queued
  // behind it, and the exit waits for it.
  EXPECT_TRUE(server->Running());
  ReleaseIndexer();
  EXPECT_EQ(server->Wait(), 0);

  EXPECT_TRUE(EntryFiles().empty());
  EXPECT_EQ(WordIds("common"), (Ids{2, 3, 4}));
  EXPECT_EQ(WordIds("three"), Ids{4});
}

TEST_F(IntakeE2e, DocumentsQueuedWhenTheServerIsKilledAreIndexedAfterARestart) {
  BlockIndexer();
  auto server = sandbox_.StartServer();
  ASSERT_TRUE(server->Running()) << server->Stderr();
  const std::vector<std::string> words = {"apple", "banana", "cherry", "damson", "elder", "fig"};
  for (const std::string& word : words) Submit(word, Document(word));
  ASSERT_EQ(EntryFiles().size(), words.size() + 1);

  // Killed in the middle of the batch: whatever was not finished keeps
  // its entry file.
  ReleaseIndexer();
  ASSERT_TRUE(WaitUntilEntryFilesAtMost(words.size() / 2));
  server->Signal(SIGKILL);
  server->Wait();
  EXPECT_FALSE(fs::exists(Data() / "1.q"));

  // Not a first start any more: the stores are opened, not created.
  auto restarted = sandbox_.StartServer();
  ASSERT_TRUE(restarted->Running()) << restarted->Stderr();
  ASSERT_TRUE(WaitUntilEntryFilesAtMost(0)) << ReadFile(sandbox_.LogFile());
  EXPECT_EQ(WordIds("common"), (Ids{2, 3, 4, 5, 6, 7}));
  for (std::size_t i = 0; i < words.size(); ++i) EXPECT_EQ(WordIds(words[i]), Ids{static_cast<int>(i) + 2});

  EXPECT_NE(Submit("After", Document("after")).find(ExpectedReplyBody(8)), std::string::npos);
  restarted->Signal(SIGTERM);
  EXPECT_EQ(restarted->Wait(), 0);
}

}  // namespace
