/*
 * Moves files into a trash placed under a temporary XDG_DATA_HOME. The tests check the moved
 * bytes, the .trashinfo record and the trash folder's owner-only permissions. They also check the
 * number given to a second file of the same name, and that missing paths and folders are refused.
 */
#include "platform/Trash.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

class TrashTest : public ::testing::Test {
 protected:
  TrashTest() : data_("XDG_DATA_HOME", (dir_.Path() / "data").string()) {}
  fs::path Trash() const { return dir_.Path() / "data" / "Trash"; }

  testsupport::TempDir dir_;
  testsupport::ScopedEnv data_;
};

}  // namespace

TEST_F(TrashTest, FileMovesWithItsRecord) {
  fs::path file = dir_.Path() / "My Menu" / "Docuvelle.desktop";
  testsupport::WriteFile(file, "entry");
  ASSERT_EQ(platform::MoveToTrash(file.string()), 0);
  EXPECT_FALSE(fs::exists(file));
  EXPECT_EQ(testsupport::ReadFile(Trash() / "files" / "Docuvelle.desktop"), "entry");
  std::string record = testsupport::ReadFile(Trash() / "info" / "Docuvelle.desktop.trashinfo");
  // The record's Path writes the space in My Menu as %20.
  std::string path = dir_.Path().string() + "/My%20Menu/Docuvelle.desktop";
  EXPECT_EQ(record.substr(0, record.find("DeletionDate=")), "[Trash Info]\nPath=" + path + "\n");
  // The deletion time changes from run to run, so only its length is checked: the record must end
  // right after a timestamp of this width and one line break.
  EXPECT_EQ(record.size(), record.find("DeletionDate=") + std::string("DeletionDate=2026-12-15T04:00:00\n").size());
  EXPECT_EQ(fs::status(Trash()).permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST_F(TrashTest, SecondFileOfTheSameNameGetsANumber) {
  fs::path file = dir_.Path() / "Docuvelle.desktop";
  testsupport::WriteFile(file, "first");
  ASSERT_EQ(platform::MoveToTrash(file.string()), 0);
  testsupport::WriteFile(file, "second");
  ASSERT_EQ(platform::MoveToTrash(file.string()), 0);
  EXPECT_EQ(testsupport::ReadFile(Trash() / "files" / "Docuvelle.desktop"), "first");
  // The number goes before the extension, and the info record takes the same numbered name.
  EXPECT_EQ(testsupport::ReadFile(Trash() / "files" / "Docuvelle.2.desktop"), "second");
  EXPECT_TRUE(fs::exists(Trash() / "info" / "Docuvelle.2.desktop.trashinfo"));
}

TEST_F(TrashTest, MissingFileOrFolderIsRefused) {
  EXPECT_EQ(platform::MoveToTrash((dir_.Path() / "absent").string()), ENOENT);
  EXPECT_EQ(platform::MoveToTrash(dir_.Path().string()), EISDIR);
  EXPECT_FALSE(fs::exists(Trash() / "info") && !fs::is_empty(Trash() / "info"));
}
