// The data folder on a small file system that fills up, during intake and
// during indexing: intake refuses with nothing half-written, searches go on
// being answered, and once space is back every accepted document is taken
// and recorded exactly once, without a restart.
//
// Mounting the small file system (a tmpfs) needs root; elsewhere the test
// says so and is skipped.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <thread>

#include "tests/support/ArchiveCheck.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace testsupport;
using namespace std::chrono_literals;

class DiskFullE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "skipped: mounting a small tmpfs for the data folder needs root";
    if (::mount("tmpfs", sandbox_.DataFolder().c_str(), "tmpfs", 0, "size=8m") != 0) {
      GTEST_SKIP() << "skipped: a tmpfs cannot be mounted here: " << std::strerror(errno);
    }
    mounted_ = true;
  }
  void TearDown() override {
    server_.reset();
    if (mounted_) ::umount2(sandbox_.DataFolder().c_str(), MNT_DETACH);
  }

  // Fills the data folder's file system to the last byte.
  void FillDisk() {
    std::ofstream filler(Filler(), std::ios::binary);
    const std::string block(64 * 1024, 'x');
    while (filler.write(block.data(), static_cast<std::streamsize>(block.size()))) filler.flush();
    filler.close();
    std::ofstream rest(Filler().string() + "-rest", std::ios::binary);
    while (rest.put('x')) rest.flush();
  }
  void FreeDisk() {
    fs::remove(Filler());
    fs::remove(Filler().string() + "-rest");
  }
  fs::path Filler() const { return sandbox_.DataFolder() / "filler"; }

  std::optional<int> Submit() {
    MarkedDocument document = MakeMarkedDocument(random_, serial_, 60);
    std::optional<int> id = SubmitDocument(sandbox_.Port(), "Doc" + std::to_string(serial_++), document.body);
    if (id) accepted_.emplace(*id, document);
    return id;
  }

  bool SearchAnswers() {
    const std::string word = accepted_.begin()->second.words[1];
    const std::string reply = RawHttp(sandbox_.Port(), "GET /searcher?searchStr=" + word + "&searchType=Keyword HTTP/1.0\r\n\r\n");
    return reply.rfind("HTTP/1.0 200", 0) == 0;
  }

  bool WaitUntilQueueEmpty() {
    const auto deadline = std::chrono::steady_clock::now() + 90s;
    while (!FilesEndingWith(sandbox_.DataFolder(), ".q").empty()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(50ms);
    }
    return true;
  }

  ServerSandbox sandbox_;
  bool mounted_ = false;
  std::unique_ptr<Process> server_;
  std::mt19937 random_{42};
  int serial_ = 0;
  std::map<int, MarkedDocument> accepted_;
};

TEST_F(DiskFullE2e, IntakeRefusesWhileFullAndAcceptsAgainAfterwards) {
  server_ = sandbox_.StartServer();
  ASSERT_TRUE(server_->Running()) << server_->Stderr();
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(Submit()) << ReadFile(sandbox_.LogFile());
  ASSERT_TRUE(WaitUntilQueueEmpty());

  FillDisk();
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(Submit());
  EXPECT_TRUE(FilesEndingWith(sandbox_.DataFolder(), ".part").empty());
  EXPECT_TRUE(FilesEndingWith(sandbox_.DataFolder(), ".q").empty());
  EXPECT_TRUE(SearchAnswers());

  // A restart on the full disk starts, serves, and still refuses.
  server_->Signal(SIGTERM);
  ASSERT_EQ(server_->Wait(), 0);
  server_ = sandbox_.StartServer();
  ASSERT_TRUE(server_->Running()) << server_->Stderr() << ReadFile(sandbox_.LogFile());
  EXPECT_TRUE(SearchAnswers());
  EXPECT_FALSE(Submit());

  FreeDisk();
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(Submit()) << ReadFile(sandbox_.LogFile());
  ASSERT_TRUE(WaitUntilQueueEmpty()) << ReadFile(sandbox_.LogFile());
  server_->Signal(SIGTERM);
  ASSERT_EQ(server_->Wait(), 0);
  EXPECT_EQ(accepted_.size(), 6u);
  for (const std::string& fault : CheckArchive(sandbox_.DataFolder(), accepted_)) ADD_FAILURE() << fault;
}

TEST_F(DiskFullE2e, IndexingWaitsForSpaceAndThenRecordsEveryDocumentOnce) {
  // An entry left from an earlier run names a pipe: the indexer waits at it
  // until the disk is full, so the documents submitted meanwhile are all
  // still queued then, however fast the indexer would be.
  MakeFifo(sandbox_.DataFolder() / "gate");
  WriteFile(sandbox_.DataFolder() / "1.q", (sandbox_.DataFolder() / "gate").string() + ",1");
  server_ = sandbox_.StartServer();
  ASSERT_TRUE(server_->Running()) << server_->Stderr();
  for (int i = 0; i < 30; ++i) ASSERT_TRUE(Submit()) << ReadFile(sandbox_.LogFile());

  FillDisk();
  ASSERT_TRUE(ReleaseFifoReader(sandbox_.DataFolder() / "gate"));
  EXPECT_TRUE(WaitForFileText(sandbox_.LogFile(), "it stays queued and is tried again", 1, 60s))
      << ReadFile(sandbox_.LogFile());
  EXPECT_TRUE(SearchAnswers());
  EXPECT_EQ(FilesEndingWith(sandbox_.DataFolder(), ".q").size(), accepted_.size());

  FreeDisk();
  ASSERT_TRUE(WaitUntilQueueEmpty()) << ReadFile(sandbox_.LogFile());
  EXPECT_TRUE(Submit());
  ASSERT_TRUE(WaitUntilQueueEmpty());
  server_->Signal(SIGTERM);
  ASSERT_EQ(server_->Wait(), 0);
  for (const std::string& fault : CheckArchive(sandbox_.DataFolder(), accepted_)) ADD_FAILURE() << fault;
  // One line for the whole failure period, not one per attempt.
  EXPECT_EQ(CountOccurrences(ReadFile(sandbox_.LogFile()), "it stays queued and is tried again"), 1);
}

}  // namespace
