/*
 * Tests ThreadQueue against a real "data" folder inside a temporary current directory. The tests
 * cover entry files appearing on Add and going on Pop in queue order, Oldest stopping at the count
 * or at the first stop entry, stop entries touching no file, Init requeuing only well-formed entry
 * files in numeric id order, and an entry staying queued when its file cannot be written. Each
 * test builds its own queue on the fixture's fresh folder and checks the folder's file names and
 * the log.
 */
#include "server/indexing/ThreadQueue.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::TempCurrentDir;
using testsupport::WriteFile;

// Collects bare file names into a set, so expectations are plain name sets and do not depend on
// the order the directory lists them in.
std::set<std::string> FileNames(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& item : fs::directory_iterator(folder)) names.insert(item.path().filename().string());
  return names;
}

// The queued entries as "<path>,<id>", oldest first, popping them all.
std::vector<std::string> PopAll(ThreadQueue& queue) {
  std::vector<std::string> entries;
  // IsEmpty is checked each round because Front is only allowed on a queue that is not empty.
  while (!queue.IsEmpty()) {
    entries.push_back(queue.Front().Path() + "," + std::to_string(queue.Front().DocumentId()));
    queue.Pop();
  }
  return entries;
}

class ThreadQueueTest : public ::testing::Test {
 protected:
  // sandbox_ is declared before data_, so it is constructed first and its path exists when data_
  // is built from it; swapping the two member declarations would break this.
  ThreadQueueTest() : data_(sandbox_.Path() / "data") { fs::create_directory(data_); }
  // With no name this gives the folder itself, otherwise a path inside it: Data("5.ps") is
  // "<sandbox>/data/5.ps".
  std::string Data(const std::string& name = "") const { return name.empty() ? data_.string() : (data_ / name).string(); }

  TempCurrentDir sandbox_;
  fs::path data_;
};

TEST_F(ThreadQueueTest, AddWritesEntryFilesAndPopDeletesThemInOrder) {
  ThreadQueue queue;
  queue.Init(Data());
  // The ids are added in ascending order, so the order in which the files go must match the order
  // of adding.
  for (int id : {5, 6, 7}) queue.Add(QueueEntry(Data(std::to_string(id) + ".ps"), id, false));

  EXPECT_EQ(FileNames(data_), (std::set<std::string>{"5.q", "6.q", "7.q"}));
  // The file holds exactly "<path>,<id>", the form the reload test below feeds back to Init.
  EXPECT_EQ(ReadFile(data_ / "6.q"), Data("6.ps") + ",6");  // no line break, no terminator

  EXPECT_EQ(queue.Front().DocumentId(), 5);
  EXPECT_EQ(queue.Front().Path(), Data("5.ps"));
  queue.Pop();
  EXPECT_EQ(FileNames(data_), (std::set<std::string>{"6.q", "7.q"}));
  queue.Pop();
  EXPECT_EQ(FileNames(data_), (std::set<std::string>{"7.q"}));
  queue.Pop();
  EXPECT_TRUE(queue.IsEmpty());
  EXPECT_TRUE(FileNames(data_).empty());
  // An empty log shows that none of these writes or deletions failed.
  EXPECT_EQ(sandbox_.Log(), "");
}

TEST_F(ThreadQueueTest, OldestCopiesUpToTheCountOrTheFirstStopEntry) {
  ThreadQueue queue;
  queue.Init(Data());
  // Oldest on a queue that is still empty gives an empty vector.
  EXPECT_TRUE(queue.Oldest(5).empty());
  for (int id : {5, 6, 7}) queue.Add(QueueEntry(Data(std::to_string(id) + ".ps"), id, false));
  // The stop entry sits between 7 and 8, so 8 must never appear in Oldest's result, even for a
  // count of 10.
  queue.Add(QueueEntry("", 0, true));
  queue.Add(QueueEntry(Data("8.ps"), 8, false));

  const struct {
    std::size_t count;
    std::vector<std::int32_t> ids;
  } cases[] = {{0, {}}, {2, {5, 6}}, {3, {5, 6, 7}}, {10, {5, 6, 7}}};
  for (const auto& c : cases) {
    std::vector<std::int32_t> ids;
    for (const QueueEntry& entry : queue.Oldest(c.count)) ids.push_back(entry.DocumentId());
    EXPECT_EQ(ids, c.ids) << c.count;
  }
  // Four files remain (5, 6, 7, 8): the stop entry wrote none, and Oldest only copies.
  EXPECT_EQ(FileNames(data_).size(), 4u);  // nothing popped
}

TEST_F(ThreadQueueTest, StopEntryNeitherCreatesNorDeletesAFile) {
  ThreadQueue queue;
  queue.Init(Data());
  // This hand-made file is named like the stop entry's id, to show that popping the stop entry
  // does not delete it.
  WriteFile(data_ / "-1.q", "unrelated");
  // The path and id passed here are dropped: the checks below show that a stop entry reads id -1
  // and an empty path.
  queue.Add(QueueEntry("ignored", 42, true));

  const QueueEntry& front = queue.Front();
  EXPECT_TRUE(front.IsStop());
  EXPECT_EQ(front.DocumentId(), -1);
  EXPECT_EQ(front.Path(), "");
  EXPECT_EQ(FileNames(data_), (std::set<std::string>{"-1.q"}));
  queue.Pop();
  EXPECT_TRUE(queue.IsEmpty());
  EXPECT_EQ(FileNames(data_), (std::set<std::string>{"-1.q"}));
}

TEST_F(ThreadQueueTest, ReloadQueuesWellFormedEntriesInIdOrderAndLeavesTheRest) {
  struct EntryFile {
    std::string name;
    std::string content;
    bool queued;
  };
  // One character past the limit, so 18.q is rejected only for its path length.
  const std::string longPath(QueueEntry::kMaxPathLength + 1, 'p');
  // The array is not in id order, and queued says whether Init should take the file; taken files
  // are then deleted by Pop.
  const EntryFile files[] = {
      {"9.q", Data("9.ps") + ",9", true},
      {"10.q", Data("10.ps") + ",10", true},
      {"15.q", Data("a,b/15.ps") + ",15", true},  // the id follows the last comma
      {"11.q", "", false},                          // empty
      {"12.q", Data("12.ps"), false},               // no comma
      {"13.q", Data("13.ps") + ",", false},         // no number
      {"14.q", Data("14.ps") + ",1", false},        // cut short: not its own id
      {"16.q", Data("16.ps") + ",16x", false},
      {"21.q", Data("21.ps") + ",21,more", false},
      {"017.q", Data("17.ps") + ",17", false},      // Pop could not delete it
      {"18.q", longPath + ",18", false},            // path too long for an entry
      {"19.txt", Data("19.ps") + ",19", false},
  };
  for (const EntryFile& file : files) WriteFile(data_ / file.name, file.content);
  // A directory named like an entry file must not be queued.
  fs::create_directory(data_ / "20.q");

  // The expected order 9, 10, 15 is numeric; sorting by name would put "10.q" and "15.q" before
  // "9.q".
  const std::vector<std::string> expected = {files[0].content, files[1].content, files[2].content};

  ThreadQueue queue;
  queue.Init(Data());
  EXPECT_EQ(PopAll(queue), expected);

  // Files of queued entries were deleted by PopAll's Pop calls, and every rejected file is still
  // on disk.
  for (const EntryFile& file : files) EXPECT_EQ(fs::exists(data_ / file.name), !file.queued) << file.name;
  // 14.q, whose id does not match its name, is left unchanged rather than rewritten.
  EXPECT_EQ(ReadFile(data_ / "14.q"), Data("14.ps") + ",1");
}

TEST_F(ThreadQueueTest, DocumentIsQueuedEvenWhenItsEntryFileCannotBeWritten) {
  ThreadQueue queue;
  // Init gets a folder that does not exist, so writing 3.q has to fail.
  queue.Init(Data("missing"));
  queue.Add(QueueEntry(Data("3.ps"), 3, false));

  // The failed write is logged, yet the entry is queued, as the next lines check.
  EXPECT_NE(sandbox_.Log().find("Error creating persistent queue entry " + Data("missing/3.q") + "."),
            std::string::npos);
  ASSERT_FALSE(queue.IsEmpty());
  EXPECT_EQ(queue.Front().DocumentId(), 3);
  queue.Pop();
  // Pop still tries to delete the file, logs the failure, and removes the entry anyway.
  EXPECT_NE(sandbox_.Log().find("ThreadQueue::DeleteFile() - deletion of persistent queue entry " +
                                Data("missing/3.q") + " failed."),
            std::string::npos);
  EXPECT_TRUE(queue.IsEmpty());
}

}  // namespace
