/*
 * Tests IndexDatum's number encoding and copying, then IndexFile against real gdbm files made in a
 * sandbox folder. The IndexFile cases cover tunings and block sizes, each kind of open failure
 * with its exact errorText, rebuilding a damaged file at Open, and the store, fetch and delete
 * rules, also on a file never opened. The fixture closes its file in TearDown; Close does nothing
 * on a file already closed.
 */
#include "server/stores/IndexFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "tests/support/ArchiveCheck.h"
#include "tests/support/StoresSandbox.h"

namespace {

// An empty datum has a null buffer, so it maps straight to an empty string.
std::string Bytes(const IndexDatum& datum) {
  return datum.GetVal() == nullptr ? std::string() : std::string(datum.GetVal(), datum.GetSize());
}

IndexDatum Text(const std::string& text) { return IndexDatum(text.data(), static_cast<int>(text.size())); }

TEST(IndexDatumTest, NumbersAreFourLittleEndianBytes) {
  EXPECT_EQ(Bytes(IndexDatum(std::int32_t{12})), std::string("\x0C\x00\x00\x00", 4));
  // Least significant byte first: 0x01020304 is stored as 04 03 02 01.
  EXPECT_EQ(Bytes(IndexDatum(std::int32_t{0x01020304})), std::string("\x04\x03\x02\x01", 4));
  // A negative number goes in two's complement: -2 is FE FF FF FF.
  EXPECT_EQ(Bytes(IndexDatum(std::int32_t{-2})), std::string("\xFE\xFF\xFF\xFF", 4));
}

TEST(IndexDatumTest, EmptyHasNoBufferAndCopiesAreDeep) {
  const IndexDatum empty;
  EXPECT_EQ(empty.GetVal(), nullptr);
  EXPECT_EQ(empty.GetSize(), 0);
  // Zero size gives no buffer even though the pointer is not null.
  EXPECT_EQ(IndexDatum("x", 0).GetVal(), nullptr);

  IndexDatum copy = Text("abc");
  const IndexDatum original = copy;
  EXPECT_NE(copy.GetVal(), original.GetVal());
  copy = empty;
  EXPECT_EQ(copy.GetVal(), nullptr);
  EXPECT_EQ(Bytes(original), "abc");
}

class IndexFileTest : public ::testing::Test {
 protected:
  void TearDown() override { file.Close(); }
  StoresSandbox sandbox;
  IndexFile file;
};

// The block size of a gdbm file, read with gdbm itself (the writer must
// have closed the file).
int BlockSizeOf(const std::string& path) {
  // Opened as a reader; 0 comes back when gdbm cannot open the file, which no tuning's block size
  // equals.
  GDBM_FILE database = gdbm_open(path.c_str(), 0, GDBM_READER, 0, nullptr);
  if (database == nullptr) return 0;
  int blockSize = 0;
  gdbm_setopt(database, GDBM_GETBLOCKSIZE, &blockSize, sizeof blockSize);
  gdbm_close(database);
  return blockSize;
}

// Every tuning stores and reads the same records; the block size is that
// of a new file only, an existing file keeps its own.
TEST_F(IndexFileTest, TuningsKeepRecordsAndSetTheBlockSizeOfNewFilesOnly) {
  // Each tuning is block size, cache size (0 lets gdbm choose) and memory mapping on or off.
  const IndexFile::Tuning tunings[] = {{512, 100, true}, {4096, 0, true}, {4096, 10, false}, {1024, 0, false}};
  const std::string existing = sandbox.File("existing.gdbm");
  // Made once with the default tuning, so its block size stays 512 whatever later tunings ask.
  ASSERT_TRUE(file.Open(existing, true));
  file.Close();
  for (const IndexFile::Tuning& tuning : tunings) {
    const std::string fresh = sandbox.File("fresh" + std::to_string(tuning.blockSize) + ".gdbm");
    // Every tuning opens both files, storing the path as the value so each open reads back its own
    // write.
    for (const std::string& path : {fresh, existing}) {
      IndexFile tuned;
      tuned.SetTuning(tuning);
      ASSERT_TRUE(tuned.Open(path, true)) << tuned.errorText();
      tuned.Store(Text("key"), Text(path));
      EXPECT_EQ(Bytes(tuned.Fetch(Text("key"))), path);
      tuned.Close();
    }
    EXPECT_EQ(BlockSizeOf(fresh), tuning.blockSize);
    EXPECT_EQ(BlockSizeOf(existing), 512);
  }
}

TEST_F(IndexFileTest, MissingFileWithoutMayCreateIsNotCreated) {
  const std::string path = sandbox.File("absent.gdbm");
  EXPECT_FALSE(file.Open(path, false));
  // This text comes from the existence check before gdbm_open and has no trailing newline.
  EXPECT_STREQ(file.errorText(), ("IndexFile::Open - File:" + path + " does not exist").c_str());
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(IndexFileTest, MissingFileWithMayCreateIsCreatedEmpty) {
  const std::string path = sandbox.File("new.gdbm");
  ASSERT_TRUE(file.Open(path, true)) << file.errorText();
  EXPECT_TRUE(std::filesystem::exists(path));
  EXPECT_STREQ(file.errorText(), "");
  EXPECT_THROW(file.Fetch(Text("anything")), NotFoundException);
}

TEST_F(IndexFileTest, GdbmOpenFailureNamesFileAndGdbmError) {
  // The folder is missing, so gdbm_open fails even though mayCreate allows creating.
  const std::string inMissingFolder = sandbox.File("no/such/folder.gdbm");
  EXPECT_FALSE(file.Open(inMissingFolder, true));
  EXPECT_STREQ(file.errorText(), ("IndexFile::Open - gdbm_open failed, File:" + inMissingFolder + " " +
                                  gdbm_strerror(GDBM_FILE_OPEN_ERROR) + "\n")
                                     .c_str());

  const std::string notADatabase = sandbox.File("text.gdbm");
  // 4096 bytes of text: the file exists but gdbm rejects it for its magic number.
  testsupport::WriteFile(notADatabase, std::string(4096, 't'));
  EXPECT_FALSE(file.Open(notADatabase, false));
  EXPECT_STREQ(file.errorText(), ("IndexFile::Open - gdbm_open failed, File:" + notADatabase + " " +
                                  gdbm_strerror(GDBM_BAD_MAGIC_NUMBER) + "\n")
                                     .c_str());
}

TEST_F(IndexFileTest, ADamagedFileIsRebuiltAtOpenAndTheDamagedOneKept) {
  const std::string path = sandbox.File("damaged.gdbm");
  ASSERT_TRUE(file.Open(path, true));
  // 2000 records make a file of many buckets, so the damage leaves most keys readable.
  for (int i = 0; i < 2000; ++i) file.Store(Text("key" + std::to_string(i)), Text(std::string(40, 'v')));
  file.Close();
  ASSERT_TRUE(testsupport::DamageGdbmFile(path));

  ASSERT_TRUE(file.Open(path, false)) << file.errorText();
  ASSERT_TRUE(file.RecoveredAtOpen().has_value());
  const RecoveryReport& report = *file.RecoveredAtOpen();
  // The backup keeps the damaged file beside the rebuilt one, named with the suffix .~1~.
  EXPECT_EQ(report.backupName, path + ".~1~");
  EXPECT_TRUE(std::filesystem::exists(report.backupName));
  // More than half of the 2000 keys must come through.
  EXPECT_GT(report.recoveredKeys, 1000u);
  // The rebuilt file is whole: it can be written and read again.
  file.Store(Text("after"), Text("recovery"));
  EXPECT_EQ(Bytes(file.Fetch(Text("after"))), "recovery");
  EXPECT_TRUE(file.Sync());
  EXPECT_FALSE(file.NeedsRecovery());
}

TEST_F(IndexFileTest, ASoundFileIsLeftAsItIsAtOpen) {
  const std::string path = sandbox.File("sound.gdbm");
  ASSERT_TRUE(file.Open(path, true));
  file.Store(Text("k"), Text("v"));
  file.Close();
  ASSERT_TRUE(file.Open(path, false));
  // A sound file passes the bucket check with nothing rebuilt, so there is no report and no
  // backup.
  EXPECT_FALSE(file.RecoveredAtOpen().has_value());
  EXPECT_FALSE(std::filesystem::exists(path + ".~1~"));
  EXPECT_EQ(Bytes(file.Fetch(Text("k"))), "v");
}

TEST_F(IndexFileTest, LongPathIsCutAtTheEndOfErrorText) {
  // A 3000-character name: the file is missing and the error text is built from the path.
  const std::string longPath = sandbox.File(std::string(3000, 'p'));
  EXPECT_FALSE(file.Open(longPath, false));
  const std::string text = file.errorText();
  // errorText holds 1000 chars; vsnprintf cuts the text to 999 and ends it with a zero.
  EXPECT_EQ(text.size(), 999u);
  EXPECT_EQ(text, ("IndexFile::Open - File:" + longPath).substr(0, 999));
}

TEST_F(IndexFileTest, StoreReplacesAndSurvivesReopening) {
  const std::string path = sandbox.File("kv.gdbm");
  ASSERT_TRUE(file.Open(path, true));
  file.Store(Text("key"), Text("first"));
  file.Store(Text("key"), Text("second value"));
  EXPECT_EQ(Bytes(file.Fetch(Text("key"))), "second value");

  file.Close();
  ASSERT_TRUE(file.Open(path, false)) << file.errorText();
  EXPECT_EQ(Bytes(file.Fetch(Text("key"))), "second value");
}

TEST_F(IndexFileTest, FetchedValueIsACopy) {
  ASSERT_TRUE(file.Open(sandbox.File("kv.gdbm"), true));
  file.Store(Text("key"), Text("value"));
  {
    IndexDatum fetched = file.Fetch(Text("key"));
    // Writing into the fetched datum's buffer must not reach the stored value.
    const_cast<char*>(fetched.GetVal())[0] = 'X';
  }
  EXPECT_EQ(Bytes(file.Fetch(Text("key"))), "value");
}

TEST_F(IndexFileTest, AbsentKeyThrowsNotFoundWithItsText) {
  ASSERT_TRUE(file.Open(sandbox.File("kv.gdbm"), true));
  try {
    file.Fetch(Text("absent"));
    FAIL() << "no exception";
  } catch (const NotFoundException& notFound) {
    // The text is the fixed one IndexFile gives every absent key.
    EXPECT_STREQ(notFound.text, "Fetch() not found.");
  }
}

TEST_F(IndexFileTest, DeleteRemovesAndReportsAnAbsentKey) {
  ASSERT_TRUE(file.Open(sandbox.File("kv.gdbm"), true));
  file.Store(Text("key"), Text("value"));
  EXPECT_TRUE(file.Delete(Text("key")));
  EXPECT_THROW(file.Fetch(Text("key")), NotFoundException);

  // Deleting the same key again fails, with a text that does not name the key.
  EXPECT_FALSE(file.Delete(Text("key")));
  EXPECT_STREQ(file.errorText(), "Delete failure. \n");
}

TEST_F(IndexFileTest, StoreFailureThrowsPointingAtErrorText) {
  ASSERT_TRUE(file.Open(sandbox.File("kv.gdbm"), true));
  try {
    // An empty datum has a null pointer, which gdbm rejects as malformed data.
    file.Store(IndexDatum(), Text("value"));  // gdbm refuses a key without data
    FAIL() << "no exception";
  } catch (const StoreException& failure) {
    // Compares pointers: the thrown text is the file's own errorText buffer, not a copy.
    EXPECT_EQ(failure.text, file.errorText());
    EXPECT_STREQ(failure.text,
                 (std::string("IndexFile::Store() - Item not inserted. ") + gdbm_strerror(GDBM_MALFORMED_DATA) + "\n")
                     .c_str());
  }
}

TEST_F(IndexFileTest, ClosedFileFailsWithoutTouchingGdbm) {
  // The file was never opened, so each call fails on its null handle before reaching gdbm.
  EXPECT_THROW(file.Fetch(Text("key")), NotFoundException);
  EXPECT_THROW(file.Store(Text("key"), Text("value")), StoreException);
  EXPECT_FALSE(file.Delete(Text("key")));
}

}  // namespace
