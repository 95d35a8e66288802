// What the start-up recovery makes of the data folders that a crash at
// each step of intake or indexing leaves behind. The dispatcher's Init runs
// it; the indexer waits at the gate (document 1) so that the entry files
// can be looked at.
#include "server/dispatch/ArchiveRecovery.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "server/dispatch/ZanduDispatcher.h"
#include "server/stores/Dictionary.h"
#include "tests/support/ArchiveCheck.h"
#include "tests/support/DispatcherSandbox.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::WriteFile;

class ArchiveRecoveryTest : public ::testing::Test {
 protected:
  explicit ArchiveRecoveryTest(int fileId = 5) : sandbox_(false, fileId) {
    // The stores of an earlier run.
    Dictionary words(sandbox_.Data().string(), true);
    titles_.emplace().Open(sandbox_.DataFile("docTitles.gdbm"), true);
    sandbox_.BlockIndexer();
  }
  ~ArchiveRecoveryTest() override {
    sandbox_.ReleaseIndexer();
    dispatcher_.reset();
  }

  void Store(int id) { WriteFile(sandbox_.Data() / (std::to_string(id) + ".ps"), "%%(TX)word\n"); }
  void AddTitle(int id) { titles_->Add("title " + std::to_string(id), id); }
  void Start() {
    titles_.reset();  // closed before the server opens it
    dispatcher_ = std::make_unique<ZanduDispatcher>();
    ASSERT_TRUE(dispatcher_->Init()) << sandbox_.Log();
  }
  bool HasTitle(int id) { return dispatcher_->GetDocumentInfoFile().Find(id) != nullptr; }
  std::string Entry(int id) const {
    const fs::path file = sandbox_.Data() / (std::to_string(id) + ".q");
    return fs::exists(file) ? ReadFile(file) : "(none)";
  }
  std::string EntryFor(int id) const { return sandbox_.DataFile(std::to_string(id) + ".ps") + "," + std::to_string(id); }

  DispatcherSandbox sandbox_;
  std::optional<DocumentInfoFile> titles_;
  std::unique_ptr<ZanduDispatcher> dispatcher_;
};

TEST_F(ArchiveRecoveryTest, TracesOfUnansweredSubmissionsAreRemoved) {
  Store(3);
  AddTitle(3);
  AddTitle(5);  // the crash came after the title record ...
  WriteFile(sandbox_.Data() / "5.ps.part", "half a document");
  WriteFile(sandbox_.Data() / "5.q", EntryFor(5));  // ... or after the entry file
  WriteFile(sandbox_.Data() / "6.q.tmp-Ab12Cd", "half an entry");
  Start();

  EXPECT_FALSE(fs::exists(sandbox_.Data() / "5.ps.part"));
  EXPECT_FALSE(fs::exists(sandbox_.Data() / "6.q.tmp-Ab12Cd"));
  EXPECT_EQ(Entry(5), "(none)");
  EXPECT_FALSE(HasTitle(5));
  EXPECT_TRUE(HasTitle(3));
  EXPECT_EQ(GetFileId(), 5);  // the id is given out again
}

TEST_F(ArchiveRecoveryTest, StoredDocumentsGetEntryFilesAndTheIdCounterCatchesUp) {
  Store(2);  // indexed long ago: left alone
  Store(5);  // stored, but the run died before the counter advanced
  Store(6);
  WriteFile(sandbox_.Data() / "6.q", "");                      // cut short
  WriteFile(sandbox_.Data() / "2.q.tmp-zzzzzz", "2.ps,2");     // never renamed
  Start();

  EXPECT_EQ(Entry(2), "(none)");
  EXPECT_EQ(Entry(5), EntryFor(5));
  EXPECT_EQ(Entry(6), EntryFor(6));
  EXPECT_EQ(GetFileId(), 7);
  EXPECT_EQ(RegReadDword("FileId", -1), 7);
  EXPECT_NE(sandbox_.Log().find("the next document id was 5 but the data folder holds id 6; it is now 7."),
            std::string::npos);
}

TEST_F(ArchiveRecoveryTest, TheCounterIsNeverLowered) {
  Store(2);
  AddTitle(2);
  Start();
  EXPECT_EQ(GetFileId(), 5);
  EXPECT_TRUE(HasTitle(2));
  EXPECT_EQ(sandbox_.Log().find("ArchiveRecovery"), std::string::npos);
}

TEST_F(ArchiveRecoveryTest, ARebuiltWordStoreHasEveryDocumentRecordedAgain) {
  {
    Dictionary words(sandbox_.Data().string(), false);
    for (int id = 2; id <= 4; ++id) {
      Store(id);
      for (int word = 0; word < 300; ++word) {
        const std::string text = "word" + std::string(1, static_cast<char>('a' + word % 26)) +
                                 std::string(1, static_cast<char>('a' + word / 26));
        words.parseString(text.c_str(), id);
      }
    }
  }
  ASSERT_TRUE(testsupport::DamageGdbmFile(sandbox_.Data() / "words.gdbm"));
  Start();

  EXPECT_NE(sandbox_.Log().find("words.gdbm needed recovery"), std::string::npos) << sandbox_.Log();
  for (int id = 2; id <= 4; ++id) EXPECT_EQ(Entry(id), EntryFor(id)) << id;
}

}  // namespace
