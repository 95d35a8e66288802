/*
 * Drives the folder check through a scripted terminal: paths refused before any disk access, the
 * single creation question, creation of every missing level, a file blocking the path, a folder
 * that cannot be made, and a path too long for the buffer. Each case checks both the result and
 * the exact text shown.
 */
#include "setup/FolderCheck.h"

#include <gtest/gtest.h>

#include "tests/support/SetupTestSupport.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
using setuptest::ScriptedTerminal;

// The terminal holds a "y" that is never consumed: these refusals come before the question, so
// only the message is shown.
TEST(FolderCheck, RefusesPathsWithoutRoot) {
  struct Case {
    std::string path;
    std::string shown;
  };
  const Case cases[] = {
      {"", "Not enuf chars in dir\n"},
      {"/", "Not enuf chars in dir\n"},
      {"a", "Not enuf chars in dir\n"},
      {"opt/docuvelle", "Failed to create directory [opt/docuvelle] as it has invalid drive letter\n"},
      {"C:\\Docuvelle", "Failed to create directory [C:\\Docuvelle] as it has invalid drive letter\n"},
  };
  for (const Case& c : cases) {
    ScriptedTerminal terminal("y\n");
    EXPECT_FALSE(checkAndCreateFolder(c.path, true)) << c.path;
    EXPECT_EQ(terminal.Shown(), c.shown) << c.path;
  }
}

// Only "a" exists; one question names the whole path with its closing slash, then "b" and "c" are
// both created.
TEST(FolderCheck, AsksOnceThenCreatesEveryMissingFolder) {
  testsupport::TempDir dir;
  fs::create_directory(dir.Path() / "a");
  std::string path = (dir.Path() / "a" / "b" / "c").string();
  ScriptedTerminal terminal("yes\n");
  EXPECT_TRUE(checkAndCreateFolder(path, true));
  EXPECT_EQ(terminal.Shown(), "The directory [" + path + "/] does not exist. Create directory? [y/N] \n");
  EXPECT_TRUE(fs::is_directory(path));
}

// A path that already ends in a slash gets no second one in the question, and a No creates nothing
// at all.
TEST(FolderCheck, NoToTheQuestionCreatesNothing) {
  testsupport::TempDir dir;
  std::string path = (dir.Path() / "new").string();
  ScriptedTerminal terminal("n\n");
  EXPECT_FALSE(checkAndCreateFolder(path + "/", true));
  EXPECT_EQ(terminal.Shown(), "The directory [" + path + "/] does not exist. Create directory? [y/N] \n");
  EXPECT_FALSE(fs::exists(path));
}

// No question is shown either way: the first folder exists, and the second call does not ask.
TEST(FolderCheck, ExistingFolderOrNoAskingCreatesWithoutQuestion) {
  testsupport::TempDir dir;
  ScriptedTerminal terminal;
  EXPECT_TRUE(checkAndCreateFolder(dir.Path().string(), true));
  EXPECT_TRUE(checkAndCreateFolder((dir.Path() / "x" / "y").string(), false));
  EXPECT_EQ(terminal.Shown(), "");
  EXPECT_TRUE(fs::is_directory(dir.Path() / "x" / "y"));
}

// The walk stops at the first prefix that is not a folder, so the message names "plain", not the
// full path.
TEST(FolderCheck, FileInThePathIsNamedUpToItself) {
  testsupport::TempDir dir;
  testsupport::WriteFile(dir.Path() / "plain", "x");
  ScriptedTerminal terminal;
  EXPECT_FALSE(checkAndCreateFolder((dir.Path() / "plain" / "sub").string(), false));
  EXPECT_EQ(terminal.Shown(),
            "Error.  The data directory [" + (dir.Path() / "plain").string() + "] is not a directory\n");
}

// Creating the folder fails with an error other than a permission error, so the plain message
// names only the failing prefix.
TEST(FolderCheck, FolderThatCannotBeMadeIsNamed) {
  ScriptedTerminal terminal;
  EXPECT_FALSE(checkAndCreateFolder("/proc/docuvelle-no/such", false));
  EXPECT_EQ(terminal.Shown(), "Failed to create directory [/proc/docuvelle-no]\n");
}

// The path is exactly kMaxPath characters before the closing slash is added, so it is refused
// before anything is created.
TEST(FolderCheck, PathTooLongForTheBufferIsRefused) {
  testsupport::TempDir dir;
  std::string path = dir.Path().string() + "/";
  path += std::string(kMaxPath - path.size(), 'd');
  ScriptedTerminal terminal;
  EXPECT_FALSE(checkAndCreateFolder(path, false));
  EXPECT_EQ(terminal.Shown(), "Failed to create directory [" + path + "]\n");
  EXPECT_FALSE(fs::exists(path));
}
