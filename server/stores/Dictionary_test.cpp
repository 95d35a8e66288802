#include "server/stores/Dictionary.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "platform/ProcessLimits.h"
#include "tests/support/StoresSandbox.h"

namespace {

using Ids = std::vector<std::int32_t>;

std::string IdBytes(const Ids& ids) {
  std::string bytes;
  for (std::int32_t id : ids) bytes += std::string(IndexDatum(id).GetVal(), 4);
  return bytes;
}

TEST(WordEntryTest, ReadsWordAndIdsFromARecord) {
  const std::string value = IdBytes({3, 7, 70000});
  const WordEntry entry(IndexDatum("word", 4), IndexDatum(value.data(), static_cast<int>(value.size())));
  EXPECT_EQ(entry.Word(), "word");
  EXPECT_EQ(entry.Ids(), (Ids{3, 7, 70000}));
  EXPECT_EQ(std::string(entry.Key().GetVal(), entry.Key().GetSize()), "word");
  EXPECT_EQ(std::string(entry.Value().GetVal(), entry.Value().GetSize()), value);
}

TEST(WordEntryTest, AddDocumentKeepsEachIdOnceInFirstRecordedOrder) {
  struct Case {
    Ids stored;
    std::int32_t added;
    bool appended;
  };
  const Case cases[] = {
      {{}, 5, true},         {{3, 7}, 7, false}, {{3, 7}, 3, false}, {{3, 7}, 9, true},
      {{3, 7}, 5, true},     {{9, 2}, 9, false},  // out of order: a larger id may already be there
      {{9, 2}, 10, true},    {{9, 2}, 2, false},
  };
  for (const Case& c : cases) {
    const std::string value = IdBytes(c.stored);
    WordEntry entry(IndexDatum("w", 1), IndexDatum(value.data(), static_cast<int>(value.size())));
    EXPECT_EQ(entry.AddDocument(c.added), c.appended) << "adding " << c.added;
    Ids expected = c.stored;
    if (c.appended) expected.push_back(c.added);
    EXPECT_EQ(entry.Ids(), expected);
  }
}

TEST(WordEntryTest, OutOfOrderAppendStillFindsLaterDuplicates) {
  WordEntry entry("w", 1);
  EXPECT_TRUE(entry.AddDocument(8));
  EXPECT_TRUE(entry.AddDocument(4));
  EXPECT_TRUE(entry.AddDocument(6));
  EXPECT_FALSE(entry.AddDocument(8));
  EXPECT_EQ(entry.Ids(), (Ids{8, 4, 6}));
}

// Parses the text as document 5 into a fresh dictionary and gives every
// record the file then holds.
std::map<std::string, std::string> RecordsOfText(const char* text) {
  StoresSandbox fresh;
  {
    Dictionary dictionary(fresh.Path().string(), true);
    EXPECT_TRUE(dictionary.opened());
    dictionary.parseString(text, 5);
  }
  return StoresSandbox::AllRecords(fresh.File("words.gdbm"));
}

TEST(DictionaryWordsTest, WordsAreMaximalRunsOfAsciiLetters) {
  struct Case {
    const char* text;
    std::vector<std::string> words;
  };
  const Case cases[] = {
      {"abc, de1f", {"abc", "de", "f"}},
      {"", {}},
      {"12 ,.;\t\r\n-_~\x7F", {}},
      {"x", {"x"}},
      {"the cat the cat the", {"the", "cat"}},
      {"Hello WORLD hello", {"Hello", "WORLD", "hello"}},  // no case folding
      {"caf\xE9s na\xEFve \xC3\xA9t\xC3\xA9", {"caf", "s", "na", "ve", "t"}},
      {"[a]`b{c}@d", {"a", "b", "c", "d"}},  // the bytes around the letter ranges
  };
  for (const Case& c : cases) {
    std::map<std::string, std::string> expected;
    for (const std::string& word : c.words) expected[word] = IdBytes({5});
    EXPECT_EQ(RecordsOfText(c.text), expected) << "text: " << c.text;
  }
}

class DictionaryTest : public ::testing::Test {
 protected:
  std::string WordsFile() const { return sandbox.File("words.gdbm"); }
  Ids Lookup(const std::string& word) {
    auto entry = dictionary->Find(word.data(), static_cast<int>(word.size()));
    return entry ? entry->Ids() : Ids{};
  }

  StoresSandbox sandbox;
  std::unique_ptr<Dictionary> dictionary = std::make_unique<Dictionary>(sandbox.Path().string(), true);
};

TEST_F(DictionaryTest, IdsAreStoredOnceInFirstRecordedOrder) {
  ASSERT_TRUE(dictionary->opened());
  dictionary->parseString("word", 3);
  dictionary->parseString("word", 7);
  dictionary->parseString("word", 3);
  EXPECT_EQ(Lookup("word"), (Ids{3, 7}));

  dictionary.reset();
  EXPECT_EQ(StoresSandbox::RawValue(WordsFile(), "word"), std::string("\x03\0\0\0\x07\0\0\0", 8));
}

TEST_F(DictionaryTest, FindGivesStoredIdsOrNoneWithoutLogging) {
  dictionary->parseString("alpha beta", 1);
  dictionary->parseString("beta gamma", 2);
  EXPECT_EQ(Lookup("beta"), (Ids{1, 2}));
  EXPECT_EQ(dictionary->Find("beta", 4)->Word(), "beta");
  EXPECT_EQ(dictionary->Find("absent", 6), nullptr);
  EXPECT_EQ(dictionary->Find("bet", 3), nullptr);
  EXPECT_EQ(dictionary->Find("beta", 0), nullptr);
  EXPECT_EQ(sandbox.Log(), "");
}

TEST_F(DictionaryTest, MissingFileWithoutMayCreateIsLoggedAndNotCreated) {
  const testsupport::TempDir emptyFolder;
  const Dictionary notCreated(emptyFolder.Path().string(), false);
  EXPECT_FALSE(notCreated.opened());
  EXPECT_FALSE(std::filesystem::exists(emptyFolder.Path() / "words.gdbm"));
  const std::string expected = ",0, Dictionary::Dictionary - open dictionary failed IndexFile::Open - File:" +
                               (emptyFolder.Path() / "words.gdbm").string() + " does not exist.\n";
  EXPECT_NE(sandbox.Log().find(expected), std::string::npos) << sandbox.Log();
}

TEST_F(DictionaryTest, StoreFailurePassesThroughAndReleasesTheLock) {
  ASSERT_TRUE(dictionary->opened());
  const std::string text = "short words " + std::string(200000, 'z') + " after";
  {
    const platform::LoweredFileSizeLimit limit(std::filesystem::file_size(WordsFile()) + 16384);
    try {
      dictionary->parseString(text.c_str(), 1);
      FAIL() << "no exception";
    } catch (const StoreException& failure) {
      EXPECT_STREQ(failure.text,
                   (std::string("IndexFile::Store() - Item not inserted. ") + gdbm_strerror(GDBM_FILE_WRITE_ERROR) + "\n")
                       .c_str());
    }
  }
  // The lock was released on the way out: a lookup does not wait forever.
  EXPECT_EQ(dictionary->Find("after", 5), nullptr);
}

// A lookup gets its turn while a long run is still being recorded, instead
// of waiting for the whole run.
TEST_F(DictionaryTest, ALookupDoesNotWaitForAWholeLongRun) {
  ASSERT_TRUE(dictionary->opened());
  std::string text;
  for (int i = 0; i < 20000; ++i) {
    for (int n = i; n > 0 || text.empty() || text.back() == ' '; n /= 26) text += static_cast<char>('a' + n % 26);
    text += ' ';
  }
  const std::size_t lastStart = text.rfind(' ', text.size() - 2) + 1;
  const std::string last = text.substr(lastStart, text.size() - 1 - lastStart);
  std::thread indexer([&] { dictionary->parseString(text.c_str(), 1); });
  // "a" is the run's first word: found once the first slice is recorded,
  // long before the last word is.
  while (dictionary->Find("a", 1) == nullptr) std::this_thread::yield();
  EXPECT_EQ(dictionary->Find(last.c_str(), static_cast<int>(last.size())), nullptr);
  indexer.join();
  EXPECT_NE(dictionary->Find(last.c_str(), static_cast<int>(last.size())), nullptr);
}

TEST_F(DictionaryTest, RecordingAndLookingUpFromTwoThreads) {
  constexpr int kDocuments = 200;
  std::atomic<bool> writing{true};
  std::thread indexer([&] {
    for (std::int32_t id = 1; id <= kDocuments; ++id) {
      // Every document shares "common" and has a word of its own.
      std::string own = "own";
      for (std::int32_t rest = id; rest > 0; rest /= 26) own += static_cast<char>('a' + rest % 26);
      dictionary->parseString(("common " + own + " common").c_str(), id);
    }
    writing = false;
  });

  int inconsistent = 0;
  do {
    const Ids seen = Lookup("common");
    for (std::size_t i = 0; i < seen.size(); ++i) {
      if (seen[i] != static_cast<std::int32_t>(i) + 1) ++inconsistent;
    }
  } while (writing);
  indexer.join();

  EXPECT_EQ(inconsistent, 0);
  Ids all(kDocuments);
  for (int i = 0; i < kDocuments; ++i) all[i] = i + 1;
  EXPECT_EQ(Lookup("common"), all);
  EXPECT_EQ(Lookup("ownb"), (Ids{1}));
  EXPECT_EQ(Lookup("ownsh"), (Ids{kDocuments}));
}

// Compaction rewrites the records into a fresh file. A store whose one
// word grew with every document wastes most of its file: gdbm does not
// reuse the space a record grew out of.
class DictionaryCompactionTest : public DictionaryTest {
 protected:
  static constexpr int kDocuments = 1600;

  void RecordGrowingWord() {
    for (std::int32_t id = 1; id <= kDocuments; ++id) dictionary->parseString("common often", id);
    dictionary->parseString("single", 7);
  }
  std::map<std::string, std::string> RecordsAfterClosing() {
    dictionary.reset();
    std::map<std::string, std::string> records = StoresSandbox::AllRecords(WordsFile());
    dictionary = std::make_unique<Dictionary>(sandbox.Path().string(), false);
    return records;
  }
};

TEST_F(DictionaryCompactionTest, KeepsEveryRecordByteIdenticalAndShrinksTheFile) {
  ASSERT_TRUE(dictionary->opened());
  EXPECT_FALSE(dictionary->CompactionDue());  // an empty store
  RecordGrowingWord();
  const std::map<std::string, std::string> before = RecordsAfterClosing();
  const auto grownSize = std::filesystem::file_size(WordsFile());
  ASSERT_TRUE(dictionary->CompactionDue());

  ASSERT_TRUE(dictionary->Compact());
  EXPECT_FALSE(dictionary->CompactionDue());
  EXPECT_LT(std::filesystem::file_size(WordsFile()) * 10, grownSize);
  EXPECT_FALSE(std::filesystem::exists(WordsFile() + ".new"));
  // The compacted store goes on recording.
  dictionary->parseString("later", 9);
  EXPECT_EQ(Lookup("later"), Ids{9});
  std::map<std::string, std::string> after = RecordsAfterClosing();
  EXPECT_EQ(after.erase("later"), 1u);
  EXPECT_EQ(after, before);
  ASSERT_EQ(before.size(), 3u);
  EXPECT_EQ(before.at("single"), IdBytes({7}));
}

// A copy that cannot be written (a full disk) is given up; the old file
// stays in use with every record.
TEST_F(DictionaryCompactionTest, AFailedCopyLeavesTheOldFileInUse) {
  RecordGrowingWord();
  const std::map<std::string, std::string> before = RecordsAfterClosing();
  {
    // Room for the 16 KiB gdbm writes when it creates a file with 4096-byte
    // blocks, not for the records. (gdbm 1.23 leaks its header when the
    // creation itself fails, which the leak checker would report.)
    const platform::LoweredFileSizeLimit limit(16384);
    EXPECT_FALSE(dictionary->Compact());
  }
  EXPECT_FALSE(std::filesystem::exists(WordsFile() + ".new"));
  EXPECT_NE(sandbox.Log().find("Dictionary::Compact() - the compacted copy failed."), std::string::npos);
  EXPECT_EQ(Lookup("single"), Ids{7});
  EXPECT_EQ(RecordsAfterClosing(), before);
  EXPECT_TRUE(dictionary->Compact());
  EXPECT_EQ(RecordsAfterClosing(), before);
}

// A crash during a compaction leaves the unfinished copy beside the old
// file, which is the one opened next time; the copy is thrown away.
TEST_F(DictionaryCompactionTest, ACopyLeftByACrashIsDiscardedAtOpen) {
  RecordGrowingWord();
  const std::map<std::string, std::string> before = RecordsAfterClosing();
  dictionary.reset();
  testsupport::WriteFile(WordsFile() + ".new", "half a gdbm file");
  dictionary = std::make_unique<Dictionary>(sandbox.Path().string(), false);
  ASSERT_TRUE(dictionary->opened());
  EXPECT_FALSE(std::filesystem::exists(WordsFile() + ".new"));
  EXPECT_EQ(RecordsAfterClosing(), before);
}

TEST_F(DictionaryCompactionTest, LookupsAreAnsweredWhileTheCopyIsWritten) {
  std::string text;
  for (int i = 0; i < 20000; ++i) {
    for (int n = i; n > 0 || text.empty() || text.back() == ' '; n /= 26) text += static_cast<char>('a' + n % 26);
    text += ' ';
  }
  dictionary->parseString(text.c_str(), 3);
  dictionary->parseString("probe", 5);

  std::atomic<bool> compacting{true};
  bool compacted = false;
  std::thread writer([&] {
    compacted = dictionary->Compact();
    compacting = false;
  });
  int answeredWhileCompacting = 0;
  int wrong = 0;
  while (compacting) {
    const Ids probe = Lookup("probe");
    if (probe != Ids{5}) ++wrong;
    if (compacting) ++answeredWhileCompacting;
  }
  writer.join();
  EXPECT_TRUE(compacted);
  EXPECT_EQ(wrong, 0);
  EXPECT_GT(answeredWhileCompacting, 0);
  EXPECT_EQ(Lookup("probe"), Ids{5});
  EXPECT_EQ(Lookup("a"), Ids{3});
}

}  // namespace
