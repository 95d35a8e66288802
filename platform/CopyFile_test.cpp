#include "platform/CopyFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <cerrno>

#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

TEST(CopyFile, ContentModeAndTimeTravelWithTheFile) {
  testsupport::TempDir dir;
  fs::path from = dir.Path() / "from";
  fs::path to = dir.Path() / "to";
  std::string content(200000, 'p');
  content += "end";
  testsupport::WriteFile(from, content);
  ::chmod(from.c_str(), 0751);
  utimbuf times{1000000000, 1000000000};
  ::utime(from.c_str(), &times);
  testsupport::WriteFile(to, "a longer older content that must go entirely");

  ASSERT_EQ(platform::CopyFileReplacing(from.string(), to.string()), 0);
  EXPECT_EQ(testsupport::ReadFile(to), content);
  struct stat status {};
  ::stat(to.c_str(), &status);
  EXPECT_EQ(status.st_mode & 0777, 0751u);
  EXPECT_EQ(status.st_mtime, 1000000000);
}

TEST(CopyFile, RunningProgramCannotBeOverwritten) {
  testsupport::TempDir dir;
  testsupport::RunningProgram running(dir.Path() / "Docuvelle");
  testsupport::WriteFile(dir.Path() / "new", "new program");
  EXPECT_EQ(platform::CopyFileReplacing((dir.Path() / "new").string(), (dir.Path() / "Docuvelle").string()),
            ETXTBSY);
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
  fs::create_symlink(dir.Path() / "license.txt", dir.Path() / "again" / "license.txt");
  for (const fs::path& to : {dir.Path() / "license.txt", dir.Path() / "again" / "license.txt"}) {
    EXPECT_EQ(platform::CopyFileReplacing((dir.Path() / "license.txt").string(), to.string()), EINVAL);
    EXPECT_EQ(testsupport::ReadFile(dir.Path() / "license.txt"), "terms");
  }
}
