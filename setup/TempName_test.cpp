/*
 * Checks that makeTempName creates a new file with a distinct name in the destination's folder on
 * each call, and that a folder which does not exist gives the generic "root dir" reason.
 */
#include "setup/TempName.h"

#include <gtest/gtest.h>

#include "setup/FileCopyException.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

TEST(TempName, FreshNamesLieBesideTheDestination) {
  testsupport::TempDir dir;
  std::string destination = (dir.Path() / "Docuvelle").string();
  std::string first = makeTempName("./Docuvelle", destination);
  std::string second = makeTempName("./Docuvelle", destination);
  EXPECT_NE(first, second);
  EXPECT_EQ(fs::path(first).parent_path(), dir.Path());
  EXPECT_TRUE(fs::exists(first));
}

TEST(TempName, FolderWithoutRoomThrowsTheRootDirText) {
  try {
    // The folder does not exist, so creating the file fails and the expected text is that of the
    // non-permission branch.
    makeTempName("./Docuvelle", "/nonexistent-docuvelle-folder/Docuvelle");
    FAIL() << "no exception";
  } catch (const FileCopyException& failure) {
    EXPECT_EQ(failure.Text(),
              "Error copying file [./Docuvelle] to [/nonexistent-docuvelle-folder/Docuvelle]. \r\nReason: Unable to "
              "create temporary filename in root dir");
  }
}
