/*
 * Checks that DocumentInfoFile keeps each title under the document id as four little-endian bytes,
 * with a value of a four-byte time stamp, the title and a zero byte. Each test writes through Add
 * and reads through Find, then destroys the store and reads the raw record with StoresSandbox to
 * check the bytes. Failure texts in the sandbox log, silent deletes and DocumentInfo's reading of
 * too-short records are checked too.
 */
#include "server/stores/DocumentInfoFile.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <string>

#include "tests/support/StoresSandbox.h"

namespace {

// The stored key for an id: 12 gives the bytes 0C 00 00 00.
std::string Key(std::int32_t id) { return std::string(IndexDatum(id).GetVal(), 4); }

std::int32_t StampOf(const std::string& value) {
  // Only TimeStamp is read, so the zero key just fills the constructor's first argument.
  const IndexDatum key(std::int32_t{0});
  return DocumentInfo(key, IndexDatum(value.data(), static_cast<int>(value.size()))).TimeStamp();
}

class DocumentInfoFileTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(titles->Open(TitlesFile(), true)); }
  std::string TitlesFile() const { return sandbox.File("docTitles.gdbm"); }
  // Closes the file so gdbm lets a reader at it.
  std::optional<std::string> RawValueAfterClosing(std::int32_t id) {
    titles.reset();
    return StoresSandbox::RawValue(TitlesFile(), Key(id));
  }

  StoresSandbox sandbox;
  // Held by pointer so that a test can destroy the store before reading the raw file.
  std::unique_ptr<DocumentInfoFile> titles = std::make_unique<DocumentInfoFile>();
};

TEST_F(DocumentInfoFileTest, SixLetterTitleForTwelveIsAnElevenByteRecord) {
  // The stamp must lie between two clock reads, both cut to 32 bits as the stamp is.
  const auto before = static_cast<std::int32_t>(std::time(nullptr));
  ASSERT_TRUE(titles->Add("Report", 12));
  const auto after = static_cast<std::int32_t>(std::time(nullptr));

  const auto found = titles->Find(12);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->Id(), 12);
  EXPECT_EQ(found->Title(), "Report");
  EXPECT_GE(found->TimeStamp(), before);
  EXPECT_LE(found->TimeStamp(), after);

  const auto value = RawValueAfterClosing(12);
  ASSERT_TRUE(value.has_value());
  // 11 bytes: 4 of stamp, the 6 letters of "Report" and the closing zero.
  ASSERT_EQ(value->size(), 11u);
  EXPECT_EQ(StampOf(*value), found->TimeStamp());  // least significant byte first
  EXPECT_EQ(value->substr(4), std::string("Report\0", 7));
  EXPECT_EQ(Key(12), std::string("\x0C\0\0\0", 4));
}

TEST_F(DocumentInfoFileTest, TitlesAreStoredAsGivenUpToAZeroByte) {
  struct Case {
    std::string title;
    std::string stored;
  };
  // An empty title stores only the zero; other bytes pass unchanged; an embedded zero cuts the
  // title there.
  const Case cases[] = {
      {"", std::string("\0", 1)},
      {"Caf\xE9 %20 <b>&amp;", std::string("Caf\xE9 %20 <b>&amp;") + '\0'},
      {std::string("cut\0here", 8), std::string("cut\0", 4)},
  };
  std::int32_t id = 1;
  for (const Case& c : cases) ASSERT_TRUE(titles->Add(c.title, id++));
  titles.reset();
  // Restarts at 1 so each case is read back under the id it was added with.
  id = 1;
  for (const Case& c : cases) {
    const auto value = StoresSandbox::RawValue(TitlesFile(), Key(id++));
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(value->substr(4), c.stored);
  }
}

TEST_F(DocumentInfoFileTest, AddingAgainReplacesTheRecord) {
  ASSERT_TRUE(titles->Add("first title", 4));
  ASSERT_TRUE(titles->Add("second", 4));
  EXPECT_EQ(titles->Find(4)->Title(), "second");
  // Still 4 + 6 + 1 bytes: nothing of the longer first title is left behind.
  EXPECT_EQ(RawValueAfterClosing(4)->size(), 11u);
}

TEST_F(DocumentInfoFileTest, FindOfUnknownIdIsNoneAndLogged) {
  EXPECT_EQ(titles->Find(99), nullptr);
  // Searched as a substring because each log line holds more than the message; the whole log is
  // printed on failure.
  EXPECT_NE(sandbox.Log().find(",1, DocumentInfoFile::Find() - FileID [99] not found, Fetch() not found.\n"),
            std::string::npos)
      << sandbox.Log();
}

TEST_F(DocumentInfoFileTest, DeleteRemovesSilently) {
  ASSERT_TRUE(titles->Add("kept", 1));
  ASSERT_TRUE(titles->Add("removed", 2));
  titles->Delete(2);
  titles->Delete(3);  // never added: no visible effect
  EXPECT_EQ(sandbox.Log(), "");
  EXPECT_EQ(titles->Find(1)->Title(), "kept");
  // Ids lists only the remaining record; after Sync and closing, the file itself holds just one.
  EXPECT_EQ(titles->Ids(), std::vector<std::int32_t>{1});
  EXPECT_TRUE(titles->Sync());
  titles.reset();
  EXPECT_EQ(StoresSandbox::AllRecords(TitlesFile()).size(), 1u);
}

TEST_F(DocumentInfoFileTest, MissingFileWithoutMayCreateIsLoggedAndNotCreated) {
  DocumentInfoFile other;
  const std::string path = sandbox.File("absent.gdbm");
  EXPECT_FALSE(other.Open(path, false));
  // The text shows the failure came from IndexFile's existence check before gdbm_open, so no file
  // is made.
  EXPECT_FALSE(std::filesystem::exists(path));
  const std::string expected =
      ",0, DocumentInfofile::Open - Unable to open document titles file - IndexFile::Open - File:" + path +
      " does not exist.\n";
  EXPECT_NE(sandbox.Log().find(expected), std::string::npos) << sandbox.Log();
}

TEST_F(DocumentInfoFileTest, StoreFailureIsLoggedAndReported) {
  DocumentInfoFile neverOpened;
  // A never-opened store makes IndexFile::Store throw; Add logs it and returns false instead of
  // passing the exception on.
  EXPECT_FALSE(neverOpened.Add("title", 1));
  EXPECT_NE(sandbox.Log().find(",0, DocumentInfoFile:Add - StoreException\n"), std::string::npos) << sandbox.Log();
}

TEST(DocumentInfoTest, ShortRecordsAreReadWithoutOverrun) {
  // A two-byte key gives id 0 rather than a read past it; the stamp 1 comes from the value's first
  // four bytes.
  const DocumentInfo keyTooShort(IndexDatum("\x05\x00", 2), IndexDatum("\x01\x00\x00\x00title", 9));
  EXPECT_EQ(keyTooShort.Id(), 0);
  EXPECT_EQ(keyTooShort.Title(), "title");  // no zero byte: the title ends with the value
  EXPECT_EQ(keyTooShort.TimeStamp(), 1);

  // With fewer than four value bytes there is no stamp and no title: they read as zero and empty.
  const DocumentInfo valueTooShort(IndexDatum(std::int32_t{7}), IndexDatum("\x01\x02", 2));
  EXPECT_EQ(valueTooShort.Id(), 7);
  EXPECT_EQ(valueTooShort.Title(), "");
  EXPECT_EQ(valueTooShort.TimeStamp(), 0);
}

}  // namespace
