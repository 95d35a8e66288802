/*
 * Tests IndexerThread against a Dictionary opened on a "data" folder inside the sandbox's
 * temporary directory. Documents are written there as "<id>.ps" files and indexed in one of two
 * ways: doIndex called directly on the test's thread, or Add plus the worker started by Launch and
 * ended by Shutdown. Recorded words are read back through Dictionary::Find. The ".q" entry files
 * in the same folder show what is still queued, and the fixture polls them to wait for the worker.
 * Fake extractors supply the text and title of documents without text-line marks, and the sandbox
 * log is searched for the messages each failure path must leave.
 */
#include "server/indexing/IndexerThread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <thread>
#include <string>
#include <vector>

#include "platform/ProcessLimits.h"
#include "server/indexing/TextExtractor.h"
#include "server/stores/Dictionary.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using testsupport::TempCurrentDir;
using testsupport::WriteFile;
using Ids = std::vector<std::int32_t>;

class IndexerThreadTest : public ::testing::Test {
 protected:
  // data_ is built from sandbox_.Path(), which works only because sandbox_ is declared before
  // data_ and so is constructed first.
  IndexerThreadTest() : data_(sandbox_.Path() / "data") {
    fs::create_directory(data_);
    dictionary_ = std::make_unique<Dictionary>(data_.string(), true);
  }

  // The file name is the id plus ".ps": id 4 gives data/4.ps.
  std::string DocumentPath(int id) const { return (data_ / (std::to_string(id) + ".ps")).string(); }
  std::string StoreDocument(int id, const std::string& text) const {
    WriteFile(DocumentPath(id), text);
    return DocumentPath(id);
  }
  // Find takes a pointer and a length; a word with no record gives an empty list, so tests can
  // compare with Ids{}.
  Ids IdsOf(const std::string& word) const {
    std::unique_ptr<WordEntry> entry = dictionary_->Find(word.c_str(), static_cast<int>(word.size()));
    return entry ? entry->Ids() : Ids{};
  }
  // Only names ending in ".q" count. directory_iterator gives no fixed order, so tests sort the
  // result before comparing more than one name.
  std::vector<std::string> EntryFiles() const {
    std::vector<std::string> names;
    for (const auto& item : fs::directory_iterator(data_)) {
      if (item.path().extension() == ".q") names.push_back(item.path().filename().string());
    }
    return names;
  }

  // The running thread has recorded everything queued.
  void WaitUntilNoEntryFiles() const {
    // The 30 second deadline makes a stuck worker fail the later assertions instead of hanging the
    // test; the list is checked every 20 ms.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!EntryFiles().empty() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }

  // Declared first, so the temporary directory exists before data_ and dictionary_ are set up and
  // is destroyed after them.
  TempCurrentDir sandbox_;
  fs::path data_;
  // Held by pointer so the restart tests can close the store and open it again.
  std::unique_ptr<Dictionary> dictionary_;
};

TEST_F(IndexerThreadTest, RecordsTheMarkedPartsInLowerCaseAndNothingElse) {
  // Keywords-size 17 covers "Finance%Q\r\nBudget" (7+1+1+2+6 bytes) from just after the content
  // line's CR LF, so "unmarked" falls outside; "%" becomes a blank, which splits off "q". The last
  // text line has no LF, so "tail" is not recorded.
  const std::string document =
      "%!PS-Adobe-3.0\r\n"
      "%title:Quarterly Report\r\n"
      "%keywords-size:17\r\n"
      "%keywords-content:\r\nFinance%Q\r\nBudget unmarked\r\n"
      "(outside) show\n"
      "%%(TX)First LINE of text\r\n"
      "%%(TX)second\n"
      "%%(TX)Tail without line feed";
  IndexerThread indexer;
  indexer.Setup(dictionary_.get(), data_.string());
  // doIndex runs on the test's own thread; no worker is launched.
  ASSERT_TRUE(indexer.doIndex(QueueEntry(StoreDocument(4, document), 4, false)));

  for (const char* word : {"quarterly", "report", "finance", "q", "budget", "first", "line", "of", "text", "second"}) {
    EXPECT_EQ(IdsOf(word), Ids{4}) << word;
  }
  // Words are stored lower-cased only, so "Quarterly" and "LINE" are not found. Unmarked
  // PostScript and marker names are never recorded.
  for (const char* word : {"Quarterly", "LINE", "unmarked", "outside", "show", "tail", "ps", "adobe", "title"}) {
    EXPECT_EQ(IdsOf(word), Ids{}) << word;
  }
}

TEST_F(IndexerThreadTest, KeywordsSizeZeroNegativeOrTextMeansNoKeywords) {
  IndexerThread indexer;
  indexer.Setup(dictionary_.get(), data_.string());
  int id = 1;
  // "ten" reads as 0, like a C integer conversion. Every size below 1 gives empty keywords but
  // still counts as success.
  for (const char* size : {"0", "-3", "ten"}) {
    const std::string text = std::string("%keywords-size:") + size + "\r\n%keywords-content:\r\nhidden\r\n";
    EXPECT_TRUE(indexer.doIndexKeywords(text, id)) << size;
    EXPECT_TRUE(indexer.doIndex(QueueEntry(StoreDocument(id, text), id, false))) << size;
    ++id;
  }
  EXPECT_EQ(IdsOf("hidden"), Ids{});
  // Without the content marker, or without the size marker, keywords fail. A title with no CR LF
  // after it also fails.
  EXPECT_FALSE(indexer.doIndexKeywords("%keywords-size:4\r\nno content marker", 9));
  EXPECT_FALSE(indexer.doIndexKeywords("no size marker", 9));
  EXPECT_FALSE(indexer.doIndexTitle("%title:no line end", 9));
}

TEST_F(IndexerThreadTest, DocumentWithoutMarkersSucceedsAndZeroByteEndsTheText) {
  IndexerThread indexer;
  indexer.Setup(dictionary_.get(), data_.string());
  EXPECT_TRUE(indexer.doIndex(QueueEntry(StoreDocument(2, "%!PS\n(plain) show\nshowpage\n"), 2, false)));
  EXPECT_EQ(IdsOf("plain"), Ids{});

  // The zero byte ends the text: the run before it is recorded, the one after it is not.
  const std::string withZero = std::string("%%(TX)before\n") + '\0' + "%%(TX)after\n";
  EXPECT_TRUE(indexer.doIndex(QueueEntry(StoreDocument(3, withZero), 3, false)));
  EXPECT_EQ(IdsOf("before"), Ids{3});
  EXPECT_EQ(IdsOf("after"), Ids{});

  // Document 99 was never written, so it cannot be read and doIndex fails.
  EXPECT_FALSE(indexer.doIndex(QueueEntry(DocumentPath(99), 99, false)));
}

TEST_F(IndexerThreadTest, StopEndsTheThreadOnlyAfterEverythingQueuedBeforeIt) {
  IndexerThread indexer;
  indexer.Setup(dictionary_.get(), data_.string());
  ASSERT_TRUE(indexer.Launch());
  EXPECT_FALSE(indexer.Launch());  // one worker only
  // Ids 1 to 3 are recorded in the order they were queued, and Shutdown's stop entry lands behind
  // all four documents.
  for (int id : {1, 2, 3}) {
    indexer.Add(StoreDocument(id, "%%(TX)shared word" + std::to_string(id) + "\n"), id, false);
  }
  // Document 8 fails, but it is still removed from the queue.
  indexer.Add(DocumentPath(8), 8, false);  // no such document
  indexer.Shutdown();

  EXPECT_TRUE(indexer.IsStopped());
  EXPECT_EQ(IdsOf("shared"), (Ids{1, 2, 3}));
  EXPECT_EQ(IdsOf("word"), (Ids{1, 2, 3}));
  EXPECT_TRUE(EntryFiles().empty());  // the failed document's entry is gone too
  EXPECT_NE(sandbox_.Log().find("IndexerThread:Start - index of " + DocumentPath(8) + " failed."), std::string::npos);
}

TEST_F(IndexerThreadTest, EntryFilesLeftFromAnEarlierRunAreIndexed) {
  for (int id : {9, 10}) {
    StoreDocument(id, "%%(TX)left over\n");
    // The entry files are written before the indexer exists, in the form "<path>,<id>"; the
    // indexer has to find them on its own.
    WriteFile(data_ / (std::to_string(id) + ".q"), DocumentPath(id) + "," + std::to_string(id));
  }
  // An empty entry file is skipped and left in place.
  WriteFile(data_ / "11.q", "");

  IndexerThread indexer;
  indexer.Setup(dictionary_.get(), data_.string());
  ASSERT_TRUE(indexer.Launch());
  indexer.Shutdown();

  Ids ids = IdsOf("left");
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (Ids{9, 10}));
  EXPECT_EQ(EntryFiles(), std::vector<std::string>{"11.q"});
}

TEST_F(IndexerThreadTest, ShutdownWithoutLaunchReturnsAtOnce) {
  IndexerThread indexer;
  indexer.Setup(dictionary_.get(), data_.string());
  // No worker was launched, so Shutdown queues nothing and the stopped flag stays false.
  indexer.Shutdown();
  EXPECT_FALSE(indexer.IsStopped());
}

// A store that refuses every write (here: a word store that could not be
// opened) must not cost the document: it stays queued with its entry file,
// the failure is logged once, and a shutdown does not wait for the store.
TEST_F(IndexerThreadTest, AFailingStoreKeepsTheDocumentQueuedAndLogsOnce) {
  // A folder that does not exist, opened with false, gives a store that was never opened, so every
  // write to it fails.
  Dictionary unopened((data_ / "missing").string(), false);
  ASSERT_FALSE(unopened.opened());
  IndexerThread indexer;
  indexer.Setup(&unopened, data_.string());
  ASSERT_TRUE(indexer.Launch());
  indexer.Add(StoreDocument(7, "%%(TX)kept\n"), 7, false);
  // Blocks until the log holds the "stays queued" message, so the first failed attempt has already
  // happened.
  ASSERT_TRUE(testsupport::WaitForFileText(sandbox_.Path() / "Docuvelle Log.txt", "it stays queued", 1));
  std::this_thread::sleep_for(std::chrono::milliseconds(1200));  // two more attempts
  indexer.Shutdown();

  EXPECT_EQ(EntryFiles(), std::vector<std::string>{"7.q"});
  const std::string log = sandbox_.Log();
  EXPECT_EQ(testsupport::CountOccurrences(log, "IndexerThread::doIndex() - failed to parseString()"), 1) << log;
  EXPECT_EQ(testsupport::CountOccurrences(log, "stays queued and is tried again"), 1) << log;
  EXPECT_NE(log.find("stopping before " + DocumentPath(7) + " could be recorded"), std::string::npos) << log;
  // The document is never reported as failed, because it is kept rather than dropped.
  EXPECT_EQ(log.find("index of"), std::string::npos) << log;
}

// Documents queued together are recorded in one batch: each word's
// record gets the batch's ids once each, in queue order; an id recorded
// before (a batch that a crash cut short) is not added twice.
TEST_F(IndexerThreadTest, ABatchRecordsEachDocumentOnceWithIdsInQueueOrder) {
  // Id 2 is recorded for "shared" before the batch runs. Below, it stays first and is not added
  // again, while 1, 3, 5 and 6 follow in queue order.
  dictionary_->parseString("shared", 2);
  for (int id : {1, 2, 3, 5, 6}) {
    // The letter is 'a' + id, so id 2 gives "ownc" and id 6 gives "owng".
    StoreDocument(id, "%title:Doc\r\n%%(TX)shared own" + std::string(1, static_cast<char>('a' + id)) + " shared\n");
  }
  IndexerThread indexer;
  indexer.Setup(dictionary_.get(), data_.string());
  // All six are queued before Launch, so the worker finds them together.
  for (int id : {1, 2, 3, 4, 5, 6}) indexer.Add(DocumentPath(id), id, false);  // 4 is not stored
  ASSERT_TRUE(indexer.Launch());
  indexer.Shutdown();

  EXPECT_EQ(IdsOf("shared"), (Ids{2, 1, 3, 5, 6}));
  EXPECT_EQ(IdsOf("doc"), (Ids{1, 2, 3, 5, 6}));
  EXPECT_EQ(IdsOf("ownc"), Ids{2});
  EXPECT_EQ(IdsOf("owng"), Ids{6});
  EXPECT_TRUE(EntryFiles().empty());
  const std::string log = sandbox_.Log();
  // Only the missing document 4 is reported.
  EXPECT_EQ(testsupport::CountOccurrences(log, "index of "), 1) << log;
  EXPECT_NE(log.find("index of " + DocumentPath(4) + " failed."), std::string::npos) << log;
}

// A write that fails in the middle of a batch leaves every entry file of
// the batch, also those of documents whose words were all written; the
// next start records each document again, and exactly once.
TEST_F(IndexerThreadTest, AStoreFailureMidBatchKeepsTheBatchForTheNextStart) {
  StoreDocument(1, "%%(TX)alpha shared\n");
  // This one 200000-byte word is what overflows the lowered size limit below.
  StoreDocument(2, "%%(TX)" + std::string(200000, 'z') + " shared\n");
  StoreDocument(3, "%%(TX)omega shared\n");
  {
    // The limit is words.gdbm's present size plus 16384 bytes, and it lasts only to the end of
    // this block, so the restart writes without it.
    const platform::LoweredFileSizeLimit limit(fs::file_size(data_ / "words.gdbm") + 16384);
    IndexerThread indexer;
    indexer.Setup(dictionary_.get(), data_.string());
    for (int id : {1, 2, 3}) indexer.Add(DocumentPath(id), id, false);
    ASSERT_TRUE(indexer.Launch());
    ASSERT_TRUE(testsupport::WaitForFileText(sandbox_.Path() / "Docuvelle Log.txt", "it stays queued", 1));
    indexer.Shutdown();
  }
  std::vector<std::string> left = EntryFiles();
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"1.q", "2.q", "3.q"}));
  // Document 3 comes after the failure, so none of its words are written.
  EXPECT_EQ(IdsOf("omega"), Ids{});

  dictionary_.reset();  // the process ends here
  // The store is reopened with false on the existing data, as a new process would open it.
  dictionary_ = std::make_unique<Dictionary>(data_.string(), false);
  IndexerThread restarted;
  restarted.Setup(dictionary_.get(), data_.string());
  ASSERT_TRUE(restarted.Launch());
  restarted.Shutdown();
  // Document 1's words may already have been written before the failure, yet each id appears once.
  EXPECT_EQ(IdsOf("shared"), (Ids{1, 2, 3}));
  EXPECT_EQ(IdsOf("alpha"), Ids{1});
  EXPECT_EQ(IdsOf(std::string(200000, 'z')), Ids{2});
  EXPECT_EQ(IdsOf("omega"), Ids{3});
  EXPECT_TRUE(EntryFiles().empty());
}

// A document that cannot be read is dropped: retrying cannot help.
TEST_F(IndexerThreadTest, AMissingDocumentIsDroppedWithItsEntryFile) {
  IndexerThread indexer;
  indexer.Setup(dictionary_.get(), data_.string());
  ASSERT_TRUE(indexer.Launch());
  indexer.Add(DocumentPath(8), 8, false);
  indexer.Shutdown();
  EXPECT_TRUE(EntryFiles().empty());
  EXPECT_NE(sandbox_.Log().find("IndexerThread:Start - index of " + DocumentPath(8) + " failed."), std::string::npos);
}

// Stands in for the interpreter: the text and title of each document as
// the test sets them, and which documents were asked for.
class FakeExtractor : public TextExtractor {
 public:
  // Each request is recorded. Through operator[], a path with no text set gives an empty string.
  std::string Text(const std::string& documentPath) override {
    asked.push_back(documentPath);
    return texts[documentPath];
  }
  // No title is given for an id the test has not set.
  std::optional<std::string> Title(std::int32_t documentId) override {
    const auto found = titles.find(documentId);
    if (found == titles.end()) return std::nullopt;
    return found->second;
  }
  std::map<std::string, std::string> texts;
  std::map<std::int32_t, std::string> titles;
  std::vector<std::string> asked;
};

// Extracting a document runs what the test sets first, on the indexer's
// thread.
class SlowExtractor : public FakeExtractor {
 public:
  // The hook runs on the indexer's thread before the text is returned, so it sees the store as it
  // stands at extraction time.
  std::string Text(const std::string& documentPath) override {
    const auto before = beforeText.find(documentPath);
    if (before != beforeText.end()) before->second();
    return FakeExtractor::Text(documentPath);
  }
  std::map<std::string, std::function<void()>> beforeText;
};

TEST_F(IndexerThreadTest, AnUnmarkedDocumentGetsItsExtractedTextAndSubmittedTitle) {
  FakeExtractor extractor;
  IndexerThread indexer;
  indexer.Setup(dictionary_.get(), data_.string());
  indexer.SetExtractor(&extractor);
  // The document has a title line but no "%%(TX)" run, so the extractor is used.
  const std::string path = StoreDocument(5, "%!PS\n%title:Own Heading\r\n(Hello) show showpage\n");
  // The test expects "caf" and "page" from "Caf\xc3\xa9" and "page2", and nothing from after the
  // zero byte; form feed and line feed separate words.
  extractor.texts[path] = std::string("Hello ARCHIVE\nworld\fCaf\xc3\xa9 page2") + '\0' + "afterzero";
  // The submitted title is recorded together with the document's own title line.
  extractor.titles[5] = "Quarterly Report";
  ASSERT_TRUE(indexer.doIndex(QueueEntry(path, 5, false)));

  EXPECT_EQ(extractor.asked, std::vector<std::string>{path});
  for (const char* word : {"hello", "archive", "world", "caf", "page", "quarterly", "report", "own", "heading"}) {
    EXPECT_EQ(IdsOf(word), Ids{5}) << word;
  }
  // "Hello" is absent because only lower-cased words are stored.
  for (const char* word : {"show", "showpage", "ps", "afterzero", "Hello"}) EXPECT_EQ(IdsOf(word), Ids{}) << word;

  // Nothing extracted and no title: the document is still indexed.
  EXPECT_TRUE(indexer.doIndex(QueueEntry(StoreDocument(6, "%!PS\n"), 6, false)));
}

// A document with text-line marks is recorded from its marks alone, so its
// records are the ones it always got.
TEST_F(IndexerThreadTest, MarkedDocumentsAreRecordedAsWithoutAnExtractor) {
  // The third document's only marker has no LF after it, so it yields no run. It still counts as
  // marked, since the extractor is never asked.
  const std::vector<std::string> documents = {
      "%title:Tax Return\r\n%%(TX)Dear Sir\n(hidden) show\n",
      "%keywords-size:5\r\n%keywords-content:\r\nalpha\r\n%%(TX)beta\n",
      "(hidden) show\n%%(TX)no line feed after the marker",
  };
  const fs::path plainData = sandbox_.Path() / "plain";
  fs::create_directory(plainData);
  // A second store in its own folder, filled without an extractor, gives the expected records.
  Dictionary plain(plainData.string(), true);
  FakeExtractor extractor;
  extractor.titles = {{1, "Submitted Title"}, {2, "Submitted Title"}, {3, "Submitted Title"}};
  IndexerThread withExtractor;
  withExtractor.Setup(dictionary_.get(), data_.string());
  withExtractor.SetExtractor(&extractor);
  IndexerThread without;
  without.Setup(&plain, plainData.string());
  for (std::size_t i = 0; i < documents.size(); ++i) {
    const int id = static_cast<int>(i) + 1;
    ASSERT_TRUE(withExtractor.doIndex(QueueEntry(StoreDocument(id, documents[i]), id, false)));
    ASSERT_TRUE(without.doIndex(QueueEntry(StoreDocument(id, documents[i]), id, false)));
  }
  EXPECT_TRUE(extractor.asked.empty());
  for (const char* word : {"tax", "return", "dear", "sir", "alpha", "beta", "hidden", "submitted", "title", "no"}) {
    std::unique_ptr<WordEntry> expected = plain.Find(word, static_cast<int>(std::string(word).size()));
    EXPECT_EQ(IdsOf(word), expected ? expected->Ids() : Ids{}) << word;
  }
  EXPECT_EQ(IdsOf("sir"), Ids{1});
  // A submitted title is not recorded for marked documents.
  EXPECT_EQ(IdsOf("submitted"), Ids{});
}

TEST_F(IndexerThreadTest, TheThreadRecordsUnmarkedDocumentsBeforeDroppingTheirEntryFiles) {
  FakeExtractor extractor;
  IndexerThread indexer;
  indexer.Setup(dictionary_.get(), data_.string());
  indexer.SetExtractor(&extractor);
  const std::string path = StoreDocument(3, "%!PS\n");
  extractor.texts[path] = "found by body";
  extractor.titles[3] = "Found By Title";
  ASSERT_TRUE(indexer.Launch());
  indexer.Add(path, 3, false);
  // The test waits for the entry file to go before shutting down; a stop queued ahead of the
  // extraction would leave the document for the next start.
  WaitUntilNoEntryFiles();
  indexer.Shutdown();
  EXPECT_EQ(IdsOf("body"), Ids{3});
  EXPECT_EQ(IdsOf("title"), Ids{3});
  EXPECT_TRUE(EntryFiles().empty());
}

// Extracting could hold a stopping server for minutes: a document that
// still needs it when the stop is queued waits for the next start, its
// entry file kept; marked documents before it are recorded.
TEST_F(IndexerThreadTest, AStopLeavesDocumentsStillToExtractForTheNextStart) {
  // Declared outside the block so the same extractor serves the restarted indexer.
  FakeExtractor extractor;
  {
    IndexerThread indexer;
    indexer.Setup(dictionary_.get(), data_.string());
    indexer.SetExtractor(&extractor);
    indexer.Add(StoreDocument(1, "%%(TX)marked\n"), 1, false);
    indexer.Add(StoreDocument(2, "%!PS\n"), 2, false);
    // The text is set after Add but before Launch, so it is in place when the worker reaches
    // document 2.
    extractor.texts[DocumentPath(2)] = "extracted";
    indexer.Add(StoreDocument(3, "%%(TX)later\n"), 3, false);
    indexer.Add("", -1, true);  // the owner is stopping before the thread runs
    ASSERT_TRUE(indexer.Launch());
    indexer.Shutdown();
    EXPECT_TRUE(indexer.IsStopped());
  }
  EXPECT_TRUE(extractor.asked.empty());
  EXPECT_EQ(IdsOf("marked"), Ids{1});
  std::vector<std::string> left = EntryFiles();
  std::sort(left.begin(), left.end());
  // Document 3 is marked, but it is queued behind document 2, which still needs extraction, so
  // both wait.
  EXPECT_EQ(left, (std::vector<std::string>{"2.q", "3.q"}));
  EXPECT_NE(sandbox_.Log().find("stopping before the text of " + DocumentPath(2) + " was extracted"),
            std::string::npos);

  IndexerThread restarted;
  restarted.Setup(dictionary_.get(), data_.string());
  restarted.SetExtractor(&extractor);
  ASSERT_TRUE(restarted.Launch());
  // Waiting here keeps the stop behind the extraction of document 2.
  WaitUntilNoEntryFiles();
  restarted.Shutdown();
  EXPECT_EQ(IdsOf("extracted"), Ids{2});
  EXPECT_EQ(IdsOf("later"), Ids{3});
}

// Documents collected before a slow extraction wait for it, but no longer:
// the batch is recorded before the next extraction starts.
TEST_F(IndexerThreadTest, ASlowExtractionEndsItsBatch) {
  SlowExtractor extractor;
  IndexerThread indexer;
  indexer.Setup(dictionary_.get(), data_.string());
  indexer.SetExtractor(&extractor);
  indexer.Add(StoreDocument(1, "%%(TX)marked\n"), 1, false);
  indexer.Add(StoreDocument(2, "%!PS\n"), 2, false);
  indexer.Add(StoreDocument(3, "%!PS\n"), 3, false);
  extractor.texts = {{DocumentPath(2), "slow"}, {DocumentPath(3), "quick"}};
  // markedBeforeSlow starts as {99}, so the later empty result proves the hook ran.
  Ids markedBeforeSlow{99}, markedBeforeQuick, slowBeforeQuick;
  extractor.beforeText[DocumentPath(2)] = [&] {
    markedBeforeSlow = IdsOf("marked");
    // The 2100 ms pause makes this extraction slow enough to end the batch.
    std::this_thread::sleep_for(std::chrono::milliseconds(2100));
  };
  extractor.beforeText[DocumentPath(3)] = [&] {
    markedBeforeQuick = IdsOf("marked");
    slowBeforeQuick = IdsOf("slow");
  };
  ASSERT_TRUE(indexer.Launch());
  WaitUntilNoEntryFiles();
  indexer.Shutdown();
  EXPECT_EQ(markedBeforeSlow, Ids{});  // extracted before its batch is recorded
  // Document 1's batch was recorded before document 3 was extracted, and document 2's words were
  // recorded by then too.
  EXPECT_EQ(markedBeforeQuick, Ids{1});
  EXPECT_EQ(slowBeforeQuick, Ids{2});
  EXPECT_EQ(IdsOf("quick"), Ids{3});
}

}  // namespace
