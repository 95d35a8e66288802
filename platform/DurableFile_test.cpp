/*
 * Tests the durable writes in a temporary folder. Creating never replaces an existing file.
 * Replacing, with or without sync, leaves only the file. A failed replace keeps the old entry and
 * removes its temporary. Renaming refuses a taken name. Also covered: the temporary-name check and
 * the free-space query.
 */
#include "platform/DurableFile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

TEST(DurableFileTest, CreateNeverReplacesAndReplaceLeavesNoTemporary) {
  TempDir dir;
  const std::string path = (dir.Path() / "doc").string();
  EXPECT_EQ(platform::CreateFileDurably(path, "first"), 0);
  EXPECT_EQ(platform::CreateFileDurably(path, "second"), EEXIST);
  EXPECT_EQ(ReadFile(path), "first");

  for (bool sync : {true, false}) {
    // Both sync modes replace the same file; the count of one entry afterwards shows neither left
    // a temporary behind.
    EXPECT_EQ(platform::ReplaceFile(path, sync ? "synced" : "unsynced", sync), 0);
    EXPECT_EQ(ReadFile(path), sync ? "synced" : "unsynced");
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
}

TEST(DurableFileTest, AFailedReplaceKeepsTheOldFileAndCleansUp) {
  TempDir dir;
  fs::create_directory(dir.Path() / "folder");  // cannot be replaced by a file
  // ReplaceFile fails on a folder; the count of one entry below shows no temporary is left.
  EXPECT_NE(platform::ReplaceFile((dir.Path() / "folder").string(), "x", true), 0);
  EXPECT_TRUE(fs::is_directory(dir.Path() / "folder"));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
}

TEST(DurableFileTest, RenameWithoutReplacingRefusesAnExistingName) {
  TempDir dir;
  WriteFile(dir.Path() / "staged", "new");
  WriteFile(dir.Path() / "taken", "old");
  EXPECT_EQ(platform::RenameWithoutReplacing((dir.Path() / "staged").string(), (dir.Path() / "taken").string()),
            EEXIST);
  EXPECT_EQ(ReadFile(dir.Path() / "taken"), "old");
  EXPECT_EQ(platform::RenameWithoutReplacing((dir.Path() / "staged").string(), (dir.Path() / "free").string()), 0);
  EXPECT_EQ(ReadFile(dir.Path() / "free"), "new");
  EXPECT_FALSE(fs::exists(dir.Path() / "staged"));
}

TEST(DurableFileTest, RecognisesOnlyItsOwnTemporaryNames) {
  // Accepted: a name, ".tmp-" and six characters. Rejected: no suffix, only three characters, or
  // nothing before ".tmp-".
  EXPECT_TRUE(platform::IsReplacementTemporary("12.q.tmp-a1B2c3"));
  EXPECT_FALSE(platform::IsReplacementTemporary("12.q"));
  EXPECT_FALSE(platform::IsReplacementTemporary("12.q.tmp-abc"));
  EXPECT_FALSE(platform::IsReplacementTemporary(".tmp-abcdef"));
  EXPECT_TRUE(platform::FreeBytes("/").has_value());
  // A path that does not exist gives no free-byte count.
  EXPECT_FALSE(platform::FreeBytes("/no/such/folder").has_value());
}

}  // namespace
