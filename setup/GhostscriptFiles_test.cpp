#include "setup/GhostscriptFiles.h"

#include <gtest/gtest.h>

#include "setup/FileCopier.h"
#include "setup/FileCopyException.h"
#include "setup/SetupGlobals.h"
#include "setup/SetupTestSupport.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
using setuptest::ScriptedTerminal;
using testsupport::WriteFile;

TEST(GhostscriptFiles, FolderIsTheMainFoldersSibling) {
  EXPECT_EQ(GhostscriptFolderFor("/opt/Tarnwick Software/Docuvelle"), "/opt/Tarnwick Software/gs");
  EXPECT_EQ(GhostscriptFolderFor("/Docuvelle"), "/gs");
  EXPECT_EQ(GhostscriptFolderFor("Docuvelle"), "");
}

TEST(GhostscriptFiles, CopiesBothListsInOrderFromTheDistribution) {
  testsupport::TempCurrentDir distribution;
  WriteFile("gs/copylist.txt", "gs_init.ps\nFontmap\n");
  WriteFile("gs/gs_init.ps", "init");
  WriteFile("gs/Fontmap", "map");
  WriteFile("gs/unlisted", "not copied");
  WriteFile("gs/fonts/copylist.txt", "COPYING\r\nNimbusSans-Regular.t1\r\n");
  WriteFile("gs/fonts/COPYING", "licence");
  WriteFile("gs/fonts/NimbusSans-Regular.t1", "font");
  testsupport::TempDir target;
  fs::path main = target.Path() / "Tarnwick" / "Docuvelle";
  fs::path gs = target.Path() / "Tarnwick" / "gs";

  FileCopier copier;
  ScriptedTerminal terminal;
  ASSERT_TRUE(copyGhostscriptFiles(copier, main.string()));
  EXPECT_EQ(Globals().ghostscriptFolder, gs.string());
  EXPECT_EQ(copier.CopiedFiles(),
            (std::vector<std::string>{(gs / "gs_init.ps").string(), (gs / "Fontmap").string(),
                                      (gs / "fonts" / "COPYING").string(),
                                      (gs / "fonts" / "NimbusSans-Regular.t1").string()}));
  EXPECT_FALSE(fs::exists(gs / "unlisted"));
  EXPECT_FALSE(fs::exists(gs / "copylist.txt"));
  EXPECT_EQ(terminal.Shown(), "");
}

TEST(GhostscriptFiles, BrokenListsThrow) {
  struct Case {
    std::string list;
    std::string text;
  };
  const Case cases[] = {
      {"", "File copy error. Source file [./gs/copylist.txt] does not exist."},
      {"../../escape\n", "File copy error. Source file [./gs/../../escape] does not exist."},
      {"missing.ps\n", "File copy error. Source file [./gs/missing.ps] does not exist."},
  };
  for (const Case& c : cases) {
    testsupport::TempCurrentDir distribution;
    fs::create_directories("gs");
    if (!c.list.empty()) WriteFile("gs/copylist.txt", c.list);
    testsupport::TempDir target;
    FileCopier copier;
    try {
      copyGhostscriptFiles(copier, (target.Path() / "Docuvelle").string());
      ADD_FAILURE() << "no exception for " << c.list;
    } catch (const FileCopyException& failure) {
      EXPECT_EQ(failure.Text(), c.text);
    }
  }
}
