/*
 * Checks that FreeName keeps a free name, passes over numbered names already taken to reach the
 * next number, and handles a name without an extension.
 */
#include "submit/WatchFolder.h"

#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"

namespace {

TEST(WatchFolderTest, FiledAwayNamesNeverReplaceEarlierOnes) {
  testsupport::TempDir folder;
  EXPECT_EQ(WatchFolder::FreeName(folder.Path().string(), "scan.pdf"), "scan.pdf");
  testsupport::WriteFile(folder.Path() / "scan.pdf", "1");
  testsupport::WriteFile(folder.Path() / "scan (2).pdf", "2");
  // Both "scan.pdf" and "scan (2).pdf" exist, so counting from 2 lands on 3.
  EXPECT_EQ(WatchFolder::FreeName(folder.Path().string(), "scan.pdf"), "scan (3).pdf");
  EXPECT_EQ(WatchFolder::FreeName(folder.Path().string(), "notes"), "notes");
}

}  // namespace
