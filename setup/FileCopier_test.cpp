/*
 * Exercises the copier against a source and a destination folder in a temporary directory: plain
 * copies, the newer-destination question, files in use on both system families, failed copies, and
 * the list file's writing, reading back and deletion. A scripted terminal supplies the answers and
 * captures everything shown, so each test checks the displayed text as well as the files on disk
 * and the recorded list.
 */
#include "setup/FileCopier.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "setup/FileCopyException.h"
#include "tests/support/SetupTestSupport.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
using testsupport::RunningProgram;
using testsupport::ScopedEnv;
using setuptest::ScriptedTerminal;
using testsupport::ReadFile;
using testsupport::SetModified;
using testsupport::WriteFile;

namespace {

// The stat result is ignored and the struct starts zeroed, so a missing file reads as time 0
// rather than failing.
std::time_t Modified(const fs::path& path) {
  struct stat status {};
  ::stat(path.c_str(), &status);
  return status.st_mtime;
}

// A source and a destination folder with a copier between them.
class FileCopierTest : public ::testing::Test {
 protected:
  // Each test gets a fresh temporary directory, so both folders start empty and the fixture copier
  // starts with an empty list and no pending restart.
  FileCopierTest() {
    fs::create_directories(Source());
    fs::create_directories(Destination());
    copier_.SetSourceFolder(Source().string());
    copier_.SetDestinationFolder(Destination().string());
  }
  fs::path Source() const { return dir_.Path() / "source"; }
  fs::path Destination() const { return dir_.Path() / "destination"; }
  // Names are sorted so that comparisons do not depend on the order the directory listing returns.
  std::vector<std::string> DestinationEntries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(Destination())) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  testsupport::TempDir dir_;
  FileCopier copier_;
};

}  // namespace

// The copy keeps the source's modification time, and the list records the full destination path,
// not the bare name.
TEST_F(FileCopierTest, CopiesAMissingFileWithItsTimeAndRecordsIt) {
  WriteFile(Source() / "license.txt", "terms");
  SetModified(Source() / "license.txt", 1000000000);
  ScriptedTerminal terminal;
  copier_.copyFile("license.txt");
  EXPECT_EQ(ReadFile(Destination() / "license.txt"), "terms");
  EXPECT_EQ(Modified(Destination() / "license.txt"), 1000000000);
  EXPECT_EQ(copier_.CopiedFiles(), std::vector<std::string>{(Destination() / "license.txt").string()});
  EXPECT_FALSE(copier_.RestartNeeded());
  EXPECT_EQ(terminal.Shown(), "");
}

// Nothing reaches the list when the source is missing, so a rollback at that point has nothing to
// delete.
TEST_F(FileCopierTest, MissingSourceThrowsItsName) {
  try {
    copier_.copyFile("absent");
    FAIL() << "no exception";
  } catch (const FileCopyException& failure) {
    EXPECT_EQ(failure.Text(), "File copy error. Source file [" + (Source() / "absent").string() + "] does not exist.");
  }
  EXPECT_TRUE(copier_.CopiedFiles().empty());
}

// A new copier each round keeps the recorded count per case, and both files are rewritten so the
// second round again meets a newer destination: "n" keeps "newer" and records 0, "y" writes
// "older" and records 1.
TEST_F(FileCopierTest, NewerDestinationIsOverwrittenOnlyOnYes) {
  struct Case {
    const char* answer;
    const char* content;
    std::size_t recorded;
  };
  for (const Case& c : {Case{"n\n", "newer", 0}, Case{"y\n", "older", 1}}) {
    WriteFile(Source() / "default.html", "older");
    WriteFile(Destination() / "default.html", "newer");
    SetModified(Source() / "default.html", 1000000000);
    SetModified(Destination() / "default.html", 1000000001);
    FileCopier copier;
    copier.SetSourceFolder(Source().string());
    copier.SetDestinationFolder(Destination().string());
    ScriptedTerminal terminal(c.answer);
    copier.copyFile("default.html");
    EXPECT_EQ(terminal.Shown(), "The destination file [" + (Destination() / "default.html").string() +
                                    "] is newer than the source file [" + (Source() / "default.html").string() +
                                    "]. Overwrite newer file with older one? [y/N] \n");
    EXPECT_EQ(ReadFile(Destination() / "default.html"), c.content);
    EXPECT_EQ(copier.CopiedFiles().size(), c.recorded);
  }
}

// The source is an identical copy with the same time, so the copier treats the in-use file as
// already installed: nothing is recorded, no restart is needed, and no extra file appears.
TEST_F(FileCopierTest, SameFileInUseCountsAsInstalled) {
  RunningProgram running(Destination() / "Docuvelle");
  fs::copy_file(Destination() / "Docuvelle", Source() / "Docuvelle");
  SetModified(Source() / "Docuvelle", Modified(Destination() / "Docuvelle"));
  ScriptedTerminal terminal;
  copier_.copyFile("Docuvelle");
  EXPECT_TRUE(copier_.CopiedFiles().empty());
  EXPECT_FALSE(copier_.RestartNeeded());
  EXPECT_EQ(DestinationEntries(), std::vector<std::string>{"Docuvelle"});
}

// With source and destination the same folder, the file is left as it is and is not recorded, so a
// rollback cannot delete the user's own copy.
TEST_F(FileCopierTest, StartedFromTheMainFolderEachFileIsItsOwnSource) {
  WriteFile(Destination() / "license.txt", "terms");
  copier_.SetSourceFolder(Destination().string());
  ScriptedTerminal terminal;
  copier_.copyFile("license.txt");
  EXPECT_EQ(ReadFile(Destination() / "license.txt"), "terms");
  EXPECT_TRUE(copier_.CopiedFiles().empty());
  EXPECT_FALSE(copier_.RestartNeeded());
}

// On the NT family the new content is in place at once, yet the file stays off the list while the
// restart flag is set.
TEST_F(FileCopierTest, FileInUseIsMovedAsideAndReplacedOnNt) {
  RunningProgram running(Destination() / "Docuvelle");
  WriteFile(Source() / "Docuvelle", "new program");
  ScriptedTerminal terminal;
  copier_.copyFile("Docuvelle");
  EXPECT_EQ(ReadFile(Destination() / "Docuvelle"), "new program");
  EXPECT_TRUE(copier_.RestartNeeded());
  EXPECT_TRUE(copier_.CopiedFiles().empty());
  // The old file is gone at once; the running program keeps its copy.
  EXPECT_EQ(DestinationEntries(), std::vector<std::string>{"Docuvelle"});
}

// The environment variable redirects the system folder, so WinInit.Ini is written inside this
// temporary directory.
TEST_F(FileCopierTest, FileInUseWaitsForTheRestartOn9x) {
  testsupport::TempDir windows;
  ScopedEnv windowsDir("DOCUVELLE_WINDOWS_DIR", windows.Path().string());
  RunningProgram running(Destination() / "Docuvelle");
  WriteFile(Source() / "Docuvelle", "new program");
  copier_.SetNtFamily(false);
  ScriptedTerminal terminal;
  copier_.copyFile("Docuvelle");

  EXPECT_TRUE(copier_.RestartNeeded());
  EXPECT_TRUE(copier_.CopiedFiles().empty());
  // The test takes the second of the two sorted names as the waiting copy; the old file keeps its
  // content until the restart performs the rename.
  std::vector<std::string> entries = DestinationEntries();
  ASSERT_EQ(entries.size(), 2u);
  fs::path waiting = Destination() / entries[1];
  EXPECT_EQ(ReadFile(waiting), "new program");
  EXPECT_NE(ReadFile(Destination() / "Docuvelle"), "new program");
  EXPECT_EQ(ReadFile(windows.Path() / "WinInit.Ini"),
            "[Rename]\r\n" + (Destination() / "Docuvelle").string() + "=" + waiting.string() + "\r\n");
}

// The source is newer (2000000000 against 1000000000), so no question is asked and the copy is
// attempted against a non-empty folder.
TEST_F(FileCopierTest, FailedCopyNamesBothPathsAndTheReason) {
  WriteFile(Source() / "Setup", "x");
  fs::create_directory(Destination() / "Setup");  // a folder cannot be overwritten or moved aside onto a file
  fs::create_directory(Destination() / "Setup" / "inside");
  SetModified(Source() / "Setup", 2000000000);
  SetModified(Destination() / "Setup", 1000000000);
  ScriptedTerminal terminal;
  try {
    copier_.copyFile("Setup");
    FAIL() << "no exception";
  } catch (const FileCopyException& failure) {
    std::string expected = "Error copying file [" + (Source() / "Setup").string() + "] to [" +
                           (Destination() / "Setup").string() + "]. \r\nReason: ";
    // Only the prefix naming both paths is fixed; the reason is system text, so the test checks
    // only that some text follows.
    EXPECT_EQ(failure.Text().substr(0, expected.size()), expected);
    EXPECT_GT(failure.Text().size(), expected.size());
  }
  EXPECT_TRUE(fs::is_directory(Destination() / "Setup" / "inside"));
  EXPECT_EQ(DestinationEntries(), std::vector<std::string>{"Setup"});
}

// Three copies are saved as CRLF lines in copy order; reading them back appends the list file's
// own path, so the deletion also removes the list file and leaves the folder empty.
TEST_F(FileCopierTest, ListFileRoundTripsInCopyOrder) {
  for (const char* name : {"Docuvelle", "Setup", "license.txt"}) WriteFile(Source() / name, name);
  ScriptedTerminal terminal;
  for (const char* name : {"Docuvelle", "Setup", "license.txt"}) copier_.copyFile(name);
  copier_.saveCopiedList(Destination().string());
  std::string listFile = FileCopier::ListFilePath(Destination().string());
  EXPECT_EQ(ReadFile(listFile), (Destination() / "Docuvelle").string() + "\r\n" + (Destination() / "Setup").string() +
                                    "\r\n" + (Destination() / "license.txt").string() + "\r\n");

  FileCopier reader;
  reader.loadCopiedList(Destination().string());
  std::vector<std::string> expected = copier_.CopiedFiles();
  expected.push_back(listFile);
  EXPECT_EQ(reader.CopiedFiles(), expected);

  reader.deleteCopiedFiles();
  EXPECT_TRUE(reader.CopiedFiles().empty());
  EXPECT_TRUE(fs::is_empty(Destination()));
}

TEST_F(FileCopierTest, ListFileLinesAsReadBack) {
  struct Case {
    std::string content;
    std::vector<std::string> paths;
  };
  // At 300 characters plus the slash, this line is longer than the line buffer, so it must vanish
  // whole while the next line is still read.
  std::string longLine(300, 'x');
  const Case cases[] = {
      // A last line without a line break loses its last character.
      {"/a/one\r\n/a/two", {"/a/one", "/a/tw"}},
      {"/a/one\n", {"/a/one"}},
      // Longer than the line buffer: left out whole rather than cut.
      {"/" + longLine + "\r\n/a/after\r\n", {"/a/after"}},
      {"\r\n\r\n", {"", ""}},
  };
  // Each case overwrites the list file and uses a new reader, so earlier cases cannot leak paths
  // into later ones.
  for (const Case& c : cases) {
    WriteFile(FileCopier::ListFilePath(Destination().string()), c.content);
    FileCopier reader;
    reader.loadCopiedList(Destination().string());
    std::vector<std::string> expected = c.paths;
    expected.push_back(FileCopier::ListFilePath(Destination().string()));
    EXPECT_EQ(reader.CopiedFiles(), expected);
  }
}

TEST_F(FileCopierTest, EveryPathThatFitsTheListReadsBackWholeAndLongerOnesAreRefused) {
  const std::string folder = Destination().string() + "/";
  // The path is padded to exactly MaxListedPath characters; one more character makes it too long.
  const std::string fits = folder + std::string(FileCopier::MaxListedPath() - folder.size(), 'f');
  const std::string tooLong = fits + "g";
  EXPECT_TRUE(FileCopier::FitsCopiedList(fits));
  EXPECT_FALSE(FileCopier::FitsCopiedList(tooLong));

  WriteFile(FileCopier::ListFilePath(Destination().string()), fits + "\r\n" + tooLong + "\r\n");
  FileCopier reader;
  reader.loadCopiedList(Destination().string());
  EXPECT_EQ(reader.CopiedFiles(),
            (std::vector<std::string>{fits, FileCopier::ListFilePath(Destination().string())}));
  ASSERT_EQ(reader.RefusedLines().size(), 1u);
  // The refused line is kept as its first 259 characters, and only the path that fits reaches the
  // list.
  EXPECT_EQ(reader.RefusedLines()[0], tooLong.substr(0, 259));
}

// The list names a file, a folder and a path that does not exist; only the folder is reported,
// with EISDIR, and the list file itself is deleted as its last entry.
TEST_F(FileCopierTest, DeletingReportsTheFilesItLeaves) {
  WriteFile(Destination() / "Setup", "setup");
  fs::create_directories(Destination() / "webdocs");
  WriteFile(FileCopier::ListFilePath(Destination().string()),
            (Destination() / "Setup").string() + "\r\n" + (Destination() / "webdocs").string() + "\r\n" +
                (Destination() / "gone").string() + "\r\n");
  FileCopier reader;
  reader.loadCopiedList(Destination().string());
  std::vector<UndeletedFile> left = reader.deleteCopiedFiles();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].path, (Destination() / "webdocs").string());
  EXPECT_EQ(left[0].error, EISDIR);
  EXPECT_EQ(DestinationEntries(), std::vector<std::string>{"webdocs"});
}

// The in-use program is replaced but never recorded, while "Setup" is recorded and then removed by
// hand. The deletion therefore meets one missing file, clears the restart flag and leaves the
// program in place.
TEST_F(FileCopierTest, DeletingClearsRestartNeededAndIgnoresMissingFiles) {
  RunningProgram running(Destination() / "Docuvelle");
  WriteFile(Source() / "Docuvelle", "new program");
  WriteFile(Source() / "Setup", "setup");
  ScriptedTerminal terminal;
  copier_.copyFile("Docuvelle");
  copier_.copyFile("Setup");
  fs::remove(Destination() / "Setup");
  ASSERT_TRUE(copier_.RestartNeeded());
  copier_.deleteCopiedFiles();
  EXPECT_FALSE(copier_.RestartNeeded());
  EXPECT_TRUE(copier_.CopiedFiles().empty());
  EXPECT_TRUE(fs::exists(Destination() / "Docuvelle"));
}
