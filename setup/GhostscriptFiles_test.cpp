/*
 * Checks the sibling-folder derivation on nested, root-level and separator-free paths, and checks
 * that a real check run against the system's interpreter records a folder containing its start-up
 * file.
 */
#include "setup/GhostscriptFiles.h"

#include <gtest/gtest.h>

#include "setup/FileCopyException.h"
#include "setup/SetupGlobals.h"
#include "setup/SystemInterpreter.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

TEST(GhostscriptFiles, EarlierFolderIsTheMainFoldersSibling) {
  EXPECT_EQ(GhostscriptFolderFor("/opt/Tarnwick Software/Docuvelle"), "/opt/Tarnwick Software/gs");
  EXPECT_EQ(GhostscriptFolderFor("/Docuvelle"), "/gs");
  EXPECT_EQ(GhostscriptFolderFor("Docuvelle"), "");
}

TEST(GhostscriptFiles, TheSystemsFolderIsRecordedOnceTheStartupFilesAreThere) {
  // Unsetting the variable makes the interpreter look in the system's own location.
  testsupport::ScopedEnv root("DOCUVELLE_INTERPRETER_ROOT", std::nullopt);
  SystemInterpreter interpreter;
  interpreter.CheckLibrary();
  // The global is cleared first, so a match proves the check itself set the folder.
  Globals().ghostscriptFolder.clear();
  checkGhostscriptFiles(interpreter);
  EXPECT_EQ(Globals().ghostscriptFolder, interpreter.GhostscriptFolder());
  EXPECT_TRUE(fs::exists(Globals().ghostscriptFolder + "/Resource/Init/gs_init.ps"));
}
