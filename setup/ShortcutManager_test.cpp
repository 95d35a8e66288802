/*
 * Tests ShortcutManager against a desktop placed below a temporary folder. The fixture points
 * DOCUVELLE_DESKTOP_ROOT and XDG_DATA_HOME into that folder, so menu groups land under
 * desktop/applications, the Startup group under desktop/autostart and trashed entries under
 * data/Trash/files. Each test adds and removes entries and checks which files and folders remain.
 * Most tests also check that nothing was printed on the scripted terminal; one expects a printed
 * error.
 */
#include "setup/ShortcutManager.h"

#include <gtest/gtest.h>

#include "tests/support/SetupTestSupport.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
using testsupport::ScopedEnv;
using setuptest::ScriptedTerminal;

namespace {

// A desktop below the sandbox, with the user's trash there as well.
class ShortcutManagerTest : public ::testing::Test {
 protected:
  // dir_ is declared before desktop_ and data_, so its path exists when they are initialized;
  // declaring them first would read a TempDir that is not yet built.
  ShortcutManagerTest()
      : desktop_("DOCUVELLE_DESKTOP_ROOT", (dir_.Path() / "desktop").string()),
        data_("XDG_DATA_HOME", (dir_.Path() / "data").string()) {}
  fs::path Programs() const { return dir_.Path() / "desktop" / "applications"; }
  fs::path Autostart() const { return dir_.Path() / "desktop" / "autostart"; }
  fs::path TrashFiles() const { return dir_.Path() / "data" / "Trash" / "files"; }

  testsupport::TempDir dir_;
  ScopedEnv desktop_;
  ScopedEnv data_;
  ScriptedTerminal terminal_;
};

}  // namespace

// Both groups get the same entry text. The Exec value is quoted because of the space in the path,
// while Path names the main folder unquoted.
TEST_F(ShortcutManagerTest, AddCreatesTheGroupFolderAndTheEntry) {
  ShortcutManager shortcuts;
  ASSERT_TRUE(shortcuts.addShortcut("Tarnwick Software", "/opt/Tarnwick Software/Docuvelle"));
  ASSERT_TRUE(shortcuts.addShortcut("Startup", "/opt/Tarnwick Software/Docuvelle"));
  std::string expected =
      "[Desktop Entry]\nType=Application\nName=Docuvelle\n"
      "Exec=\"/opt/Tarnwick Software/Docuvelle/Docuvelle\"\n"
      "Path=/opt/Tarnwick Software/Docuvelle\nTerminal=false\n";
  EXPECT_EQ(testsupport::ReadFile(Programs() / "Tarnwick Software" / "Docuvelle.desktop"), expected);
  EXPECT_EQ(testsupport::ReadFile(Autostart() / "Docuvelle.desktop"), expected);
  EXPECT_EQ(terminal_.Shown(), "");
}

TEST_F(ShortcutManagerTest, RemoveTrashesTheEntriesAndOurEmptyMenuFolder) {
  ShortcutManager shortcuts;
  ASSERT_TRUE(shortcuts.addShortcut("Tarnwick Software", "/srv/Docuvelle"));
  ASSERT_TRUE(shortcuts.addShortcut("Startup", "/srv/Docuvelle"));
  EXPECT_TRUE(shortcuts.removeShortcut(nullptr, "Tarnwick Software"));
  EXPECT_TRUE(shortcuts.removeShortcut(nullptr, "Startup"));
  EXPECT_FALSE(fs::exists(Programs() / "Tarnwick Software"));
  // The autostart folder is shared with other programs and stays.
  EXPECT_TRUE(fs::is_directory(Autostart()));
  // Both entries are named Docuvelle.desktop, so the second one trashed gets the numbered name
  // Docuvelle.2.desktop instead of replacing the first.
  EXPECT_TRUE(fs::exists(TrashFiles() / "Docuvelle.desktop"));
  EXPECT_TRUE(fs::exists(TrashFiles() / "Docuvelle.2.desktop"));
}

TEST_F(ShortcutManagerTest, FolderWithOtherEntriesStays) {
  ShortcutManager shortcuts;
  ASSERT_TRUE(shortcuts.addShortcut("Startup", "/srv/Docuvelle"));
  ASSERT_TRUE(shortcuts.addShortcut("Tarnwick Software", "/srv/Docuvelle"));
  testsupport::WriteFile(Autostart() / "other.desktop", "[Desktop Entry]\n");
  // An empty subfolder still counts as content, so the group folder must survive the removal, and
  // removal still reports success.
  fs::create_directory(Programs() / "Tarnwick Software" / "sub");
  EXPECT_TRUE(shortcuts.removeShortcut(nullptr, "Startup"));
  EXPECT_TRUE(shortcuts.removeShortcut(nullptr, "Tarnwick Software"));
  EXPECT_TRUE(fs::exists(Autostart() / "other.desktop"));
  EXPECT_TRUE(fs::is_directory(Programs() / "Tarnwick Software" / "sub"));
  EXPECT_FALSE(fs::exists(Autostart() / "Docuvelle.desktop"));
  EXPECT_EQ(terminal_.Shown(), "");
}

// Without an entry to delete, removal fails and leaves the existing empty group folder alone.
TEST_F(ShortcutManagerTest, MissingShortcutFailsAndLeavesTheFolder) {
  fs::create_directories(Programs() / "Tarnwick Software");
  ShortcutManager shortcuts;
  EXPECT_FALSE(shortcuts.removeShortcut(nullptr, "Tarnwick Software"));
  EXPECT_TRUE(fs::is_directory(Programs() / "Tarnwick Software"));
}

TEST_F(ShortcutManagerTest, FolderThatCannotBeRemovedIsReported) {
  // A folder named like ".." does not count as content, so the removal
  // is tried and fails.
  fs::create_directories(Programs() / "group" / "..hidden");
  // The failed removal is printed on the terminal with the system's error text and the path, and
  // the call returns false.
  EXPECT_FALSE(ShortcutManager::removeFolderIfEmpty((Programs() / "group").string()));
  EXPECT_EQ(terminal_.Shown(),
            "Error Directory not empty\n removing directory " + (Programs() / "group").string() + "\n");
}

// A regular file where the group folder belongs makes folder preparation fail, so no entry is
// written and the add returns false.
TEST_F(ShortcutManagerTest, UnwritableGroupFolderFailsTheAdd) {
  testsupport::WriteFile(Programs() / "Tarnwick Software", "a file, not a folder");
  ShortcutManager shortcuts;
  EXPECT_FALSE(shortcuts.addShortcut("Tarnwick Software", "/srv/Docuvelle"));
}
