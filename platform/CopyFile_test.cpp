/*
 * Tests CopyFileReplacing in a temporary folder. Content, permission bits and modification time
 * are carried over. A running program is refused with ETXTBSY and left as it was. A missing source
 * or a folder as source is refused without creating the destination. A copy onto the same file, by
 * its own path or through a link, is refused with EINVAL. A reader of the old file keeps the old
 * bytes.
 */
#include "platform/CopyFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <cerrno>
#include <cstdio>
#include <iterator>

#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

TEST(CopyFile, ContentModeAndTimeTravelWithTheFile) {
  testsupport::TempDir dir;
  fs::path from = dir.Path() / "from";
  fs::path to = dir.Path() / "to";
  // 200003 bytes ending in a marker, so both the bulk and the tail must arrive.
  std::string content(200000, 'p');
  content += "end";
  testsupport::WriteFile(from, content);
  ::chmod(from.c_str(), 0751);
  utimbuf times{1000000000, 1000000000};
  ::utime(from.c_str(), &times);
  // The destination is longer than the source: any leftover tail of the old content would break
  // the equality below.
  testsupport::WriteFile(to, "a longer older content that must go entirely");

  ASSERT_EQ(platform::CopyFileReplacing(from.string(), to.string()), 0);
  EXPECT_EQ(testsupport::ReadFile(to), content);
  struct stat status {};
  ::stat(to.c_str(), &status);
  EXPECT_EQ(status.st_mode & 0777, 0751u);
  // utime set 1000000000 seconds on the source, and the copy must carry exactly that value.
  EXPECT_EQ(status.st_mtime, 1000000000);
}

TEST(CopyFile, RunningProgramCannotBeOverwritten) {
  testsupport::TempDir dir;
  testsupport::RunningProgram running(dir.Path() / "Docuvelle");
  testsupport::WriteFile(dir.Path() / "new", "new program");
  EXPECT_EQ(platform::CopyFileReplacing((dir.Path() / "new").string(), (dir.Path() / "Docuvelle").string()),
            ETXTBSY);
  // The running program's file still holds its old bytes, not the new ones.
  EXPECT_NE(testsupport::ReadFile(dir.Path() / "Docuvelle"), "new program");
}

TEST(CopyFile, MissingSourceOrFolderSourceFails) {
  testsupport::TempDir dir;
  EXPECT_EQ(platform::CopyFileReplacing((dir.Path() / "absent").string(), (dir.Path() / "to").string()), ENOENT);
  EXPECT_EQ(platform::CopyFileReplacing(dir.Path().string(), (dir.Path() / "to").string()), EISDIR);
  EXPECT_FALSE(fs::exists(dir.Path() / "to"));
}

TEST(CopyFile, FileOntoItselfIsRefusedAndKept) {
  testsupport::TempDir dir;
  testsupport::WriteFile(dir.Path() / "license.txt", "terms");
  fs::create_directory(dir.Path() / "again");
  // The link reaches the same file by another path; the copy must still be refused and the file
  // kept.
  fs::create_symlink(dir.Path() / "license.txt", dir.Path() / "again" / "license.txt");
  for (const fs::path& to : {dir.Path() / "license.txt", dir.Path() / "again" / "license.txt"}) {
    EXPECT_EQ(platform::CopyFileReplacing((dir.Path() / "license.txt").string(), to.string()), EINVAL);
    EXPECT_EQ(testsupport::ReadFile(dir.Path() / "license.txt"), "terms");
  }
}

TEST(CopyFile, WhoeverHasTheOldFileOpenKeepsItsBytes) {
  // A program that maps a library which is being replaced must not see it
  // cut short or changed under it.
  testsupport::TempDir dir;
  fs::path from = dir.Path() / "new";
  fs::path to = dir.Path() / "libold.so";
  testsupport::WriteFile(from, "new library");
  testsupport::WriteFile(to, "old library, longer than the new one");
  FILE* held = std::fopen(to.c_str(), "rb");
  ASSERT_NE(held, nullptr);

  ASSERT_EQ(platform::CopyFileReplacing(from.string(), to.string()), 0);
  EXPECT_EQ(testsupport::ReadFile(to), "new library");
  char old[64] = {};
  // The held stream still reads all 36 old bytes, so the old file was neither truncated nor
  // rewritten in place but replaced under its name.
  EXPECT_EQ(std::fread(old, 1, sizeof old - 1, held), 36u);
  EXPECT_STREQ(old, "old library, longer than the new one");
  std::fclose(held);
  // Nothing but the two files is left in the folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 2);
}

