/*
 * Tests Find and Remove on a temporary tree laid out like an earlier installation. The tree has a
 * main folder, its sibling gs with a start-up file and a font, a list file naming all three files,
 * and a library in a lib folder passed as the system folder. Each case changes one piece and
 * checks what Find takes and what stays on disk after Remove.
 */
#include "setup/EarlierInterpreterCopy.h"

#include <gtest/gtest.h>

#include "setup/FileCopier.h"
#include "setup/SystemInterpreter.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
using testsupport::SetModified;
using testsupport::WriteFile;

namespace {

// An installation by the earlier installer: main folder, its sibling "gs"
// with start-up file and font, both listed, and the library copy in the
// system folder with the start-up file's time.
struct EarlierInstallation {
  EarlierInstallation() {
    fs::create_directories(System());
    WriteFile(Main() / "Docuvelle", "server");
    WriteFile(Gs() / "gs_init.ps", "%!PS init");
    WriteFile(Gs() / "fonts" / "n019003l.pfb", "font");
    // Each listed path ends in CR LF, the form saveCopiedList writes.
    WriteFile(FileCopier::ListFilePath(Main().string()),
              (Main() / "Docuvelle").string() + "\r\n" + (Gs() / "gs_init.ps").string() + "\r\n" +
                  (Gs() / "fonts" / "n019003l.pfb").string() + "\r\n");
    WriteFile(Library(), "library");
    // Giving both files one modification time is what lets Find take the library as that
    // installer's copy.
    SetModified(Gs() / "gs_init.ps", 1668713259);
    SetModified(Library(), 1668713259);
  }
  fs::path Main() const { return dir_.Path() / "Tarnwick" / "Docuvelle"; }
  fs::path Gs() const { return dir_.Path() / "Tarnwick" / "gs"; }
  fs::path System() const { return dir_.Path() / "lib"; }
  fs::path Library() const { return System() / SystemInterpreter::LibraryName(); }
  EarlierInterpreterCopy Find(const fs::path& gsPath) const {
    return EarlierInterpreterCopy::Find(Main().string(), gsPath.string(), System().string());
  }

  testsupport::TempDir dir_;
};

}  // namespace

TEST(EarlierInterpreterCopy, RemovesTheListedCopiesTheirFoldersAndTheLibrary) {
  EarlierInstallation t;
  EarlierInterpreterCopy copy = t.Find(t.Gs());
  EXPECT_EQ(copy.InterpreterFiles(),
            (std::vector<std::string>{(t.Gs() / "gs_init.ps").string(), (t.Gs() / "fonts" / "n019003l.pfb").string()}));
  EXPECT_EQ(copy.Library(), t.Library().string());
  copy.Remove();
  // gs disappears entirely because its only contents were listed files. The main folder's own file
  // is untouched.
  EXPECT_FALSE(fs::exists(t.Gs()));
  EXPECT_FALSE(fs::exists(t.Library()));
  EXPECT_TRUE(fs::exists(t.Main() / "Docuvelle"));
}

TEST(EarlierInterpreterCopy, OnlyWhatThatInstallerPutThereGoes) {
  struct Case {
    std::string what;
    std::function<void(const EarlierInstallation&)> change;
    bool library;  // the library is taken for the copy
    bool anything;
  };
  // A library with a different time, or one reached through a link, is kept while the listed gs
  // files are still found. Without the start-up file in the list, nothing is found.
  const Case cases[] = {
      {"a library of another time", [](const auto& t) { SetModified(t.Library(), 1700000000); }, false, true},
      {"a library as a link",
       [](const auto& t) {
         // The file moves to another name and the library's name becomes a link to it, so Find
         // sees a link rather than a regular file.
         fs::rename(t.Library(), t.System() / "libgs.so.10.00");
         fs::create_symlink("libgs.so.10.00", t.Library());
       },
       false, true},
      {"no start-up file listed",
       [](const auto& t) {
         WriteFile(FileCopier::ListFilePath(t.Main().string()), (t.Main() / "Docuvelle").string() + "\r\n");
       },
       false, false},
  };
  for (const Case& c : cases) {
    EarlierInstallation fresh;
    c.change(fresh);
    EarlierInterpreterCopy copy = fresh.Find(fresh.Gs());
    EXPECT_EQ(copy.Library().empty(), !c.library) << c.what;
    EXPECT_EQ(copy.InterpreterFiles().empty(), !c.anything) << c.what;
    copy.Remove();
    // Whatever Find decided, the library's name still exists after Remove in every case, as file
    // or link.
    EXPECT_TRUE(fs::exists(fresh.System() / SystemInterpreter::LibraryName())) << c.what;
  }
}

TEST(EarlierInterpreterCopy, AnInstallationWithTheSystemsFolderHasNoCopy) {
  EarlierInstallation t;
  // A gs path other than the main folder's sibling, or an empty one, makes Find return nothing, so
  // Remove leaves the library and the start-up file in place.
  for (const fs::path& gsPath : {fs::path("/usr/share/ghostscript/10.00.0"), fs::path()}) {
    EarlierInterpreterCopy copy = t.Find(gsPath);
    EXPECT_TRUE(copy.InterpreterFiles().empty());
    EXPECT_TRUE(copy.Library().empty());
    copy.Remove();
  }
  EXPECT_TRUE(fs::exists(t.Library()));
  EXPECT_TRUE(fs::exists(t.Gs() / "gs_init.ps"));
}

TEST(EarlierInterpreterCopy, UnlistedFilesKeepTheirFolder) {
  EarlierInstallation t;
  // A font missing from the list survives, and with it the fonts folder, while the listed start-up
  // file is deleted.
  WriteFile(t.Gs() / "fonts" / "mine.pfb", "an administrator's font");
  t.Find(t.Gs()).Remove();
  EXPECT_TRUE(fs::exists(t.Gs() / "fonts" / "mine.pfb"));
  EXPECT_FALSE(fs::exists(t.Gs() / "gs_init.ps"));
}
