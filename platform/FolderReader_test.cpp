/*
 * Tests FolderReader on a folder holding a file, a subfolder, a link to the file and a link to
 * nothing. Every name comes back, and StatusOf follows links except where they lead nowhere.
 */
#include "platform/FolderReader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

TEST(FolderReaderTest, EveryEntryWithTheStatusOfWhatItNames) {
  testsupport::TempDir dir;
  testsupport::WriteFile(dir.Path() / "file", "123");
  fs::create_directory(dir.Path() / "sub");
  fs::create_symlink(dir.Path() / "file", dir.Path() / "link");
  fs::create_symlink(dir.Path() / "gone", dir.Path() / "dangling");
  platform::FolderReader reader;
  ASSERT_TRUE(reader.Open(dir.Path().string()));
  // A set, since Next gives the names in the file system's order.
  std::set<std::string> names;
  while (const std::optional<std::string> name = reader.Next()) names.insert(*name);
  EXPECT_EQ(names, (std::set<std::string>{".", "..", "file", "sub", "link", "dangling"}));

  EXPECT_EQ(reader.StatusOf("file").kind, platform::FileKind::kRegular);
  EXPECT_EQ(reader.StatusOf("file").size, 3);
  EXPECT_EQ(reader.StatusOf("sub").kind, platform::FileKind::kFolder);
  EXPECT_EQ(reader.StatusOf("link").size, 3);
  // A link that points nowhere is shown as itself: its size is its target's name.
  EXPECT_EQ(reader.StatusOf("dangling").size, static_cast<std::int64_t>((dir.Path() / "gone").string().size()));
  // A name that is not there gives the default status, size 0.
  EXPECT_EQ(reader.StatusOf("missing").size, 0);
  EXPECT_FALSE(platform::FolderReader().Open((dir.Path() / "missing").string()));
}

}  // namespace
