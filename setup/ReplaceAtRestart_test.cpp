/*
 * Checks where WithRenameEntry puts the entry line, and that replaceAtRestart writes WinInit.Ini
 * in the folder named by DOCUVELLE_WINDOWS_DIR, or fails when that folder is absent.
 */
#include "setup/ReplaceAtRestart.h"

#include <gtest/gtest.h>

#include "tests/support/SetupTestSupport.h"
#include "tests/support/TestSupport.h"

using testsupport::ScopedEnv;

TEST(ReplaceAtRestart, EntryGoesFirstInTheSectionOrUnderANewHeader) {
  const std::string line = "/opt/Docuvelle=/opt/setup1.tmp\r\n";
  struct Case {
    std::string before;
    std::string after;
  };
  // Each pair is the file before and after; a header in other letter case, with a bare LF, or
  // behind a NUL is not found, so a new header is appended.
  const Case cases[] = {
      {"", "[Rename]\r\n" + line},
      {"[Rename]\r\nold=older\r\n", "[Rename]\r\n" + line + "old=older\r\n"},
      {"[boot]\r\nx=1\r\n[Rename]\r\nold=older\r\n[later]\r\n",
       "[boot]\r\nx=1\r\n[Rename]\r\n" + line + "old=older\r\n[later]\r\n"},
      // The header must match in letter case and end in CR LF.
      {"[rename]\r\nold=older\r\n", "[rename]\r\nold=older\r\n[Rename]\r\n" + line},
      {"[Rename]\nold=older\n", "[Rename]\nold=older\n[Rename]\r\n" + line},
      // Nothing behind a NUL byte is searched.
      {std::string("x\0[Rename]\r\n", 13), std::string("x\0[Rename]\r\n", 13) + "[Rename]\r\n" + line},
  };
  for (const Case& c : cases) EXPECT_EQ(WithRenameEntry(c.before, line), c.after);
}

TEST(ReplaceAtRestart, CreatesWinInitIniWithHeaderAndOneLine) {
  testsupport::TempDir windows;
  ScopedEnv windowsDir("DOCUVELLE_WINDOWS_DIR", windows.Path().string());
  ASSERT_TRUE(replaceAtRestart("/opt/setupA.tmp", std::string("/opt/Docuvelle")));
  std::string expected = "[Rename]\r\n/opt/Docuvelle=/opt/setupA.tmp\r\n";
  EXPECT_EQ(testsupport::ReadFile(windows.Path() / "WinInit.Ini"), expected);

  // An absent new name is written as NUL, and the entry goes ahead of the earlier one.
  ASSERT_TRUE(replaceAtRestart("/opt/stale.tmp", std::nullopt));
  EXPECT_EQ(testsupport::ReadFile(windows.Path() / "WinInit.Ini"),
            "[Rename]\r\nNUL=/opt/stale.tmp\r\n/opt/Docuvelle=/opt/setupA.tmp\r\n");
  // The file is rewritten without leaving the .new file beside it.
  EXPECT_FALSE(std::filesystem::exists(windows.Path() / "WinInit.Ini.new"));
}

TEST(ReplaceAtRestart, MissingWindowsFolderFails) {
  testsupport::TempDir windows;
  ScopedEnv windowsDir("DOCUVELLE_WINDOWS_DIR", (windows.Path() / "absent").string());
  // The Windows folder does not exist, so WinInit.Ini cannot be written.
  EXPECT_FALSE(replaceAtRestart("/opt/setupA.tmp", std::string("/opt/Docuvelle")));
}
