/*
 * Tests the version-folder naming, then that the machine's own interpreter passes every check, and
 * then that each check fails with its exact text when the interpreter root points at an empty
 * temporary tree. Parts of the machine's interpreter are linked into that tree one at a time, so
 * each check in turn finds its part present while the next check still finds its own part missing.
 * The expected texts are built from the machine's paths and the library name, so the test follows
 * whatever version is installed.
 */
#include "setup/SystemInterpreter.h"

#include <gtest/gtest.h>

#include "setup/FileCopyException.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

// The machine's own interpreter, which the build links against.
SystemInterpreter MachineInterpreter() {
  // Clearing the root variable for this scope makes the checks look at the machine's real paths,
  // not at a tree set by another test.
  testsupport::ScopedEnv root("DOCUVELLE_INTERPRETER_ROOT", std::nullopt);
  SystemInterpreter interpreter;
  interpreter.CheckLibrary();
  return interpreter;
}

// Links the machine's part into a tree of the test's own at the same path.
void LinkPart(const fs::path& root, const fs::path& part) {
  // Creates the parents first, then a link at root plus the part's absolute path, so the checks
  // reach the machine's folder through the test's root.
  fs::create_directories((root / part.relative_path()).parent_path());
  fs::create_directory_symlink(part, root / part.relative_path());
}

// Gives the FileCopyException text, or "" when the check passes; any other exception still escapes
// and fails the test.
std::string Failure(const std::function<void()>& check) {
  try {
    check();
  } catch (const FileCopyException& failure) {
    return failure.Text();
  }
  return "";
}

}  // namespace

TEST(SystemInterpreter, FolderNamesFollowTheRevision) {
  EXPECT_EQ(SystemInterpreter::VersionFolderName(10000), "10.00.0");
  EXPECT_EQ(SystemInterpreter::VersionFolderName(10021), "10.02.1");
  // The major number is not padded: 9561 / 1000 is 9, and 56 and 1 follow, giving "9.56.1".
  EXPECT_EQ(SystemInterpreter::VersionFolderName(9561), "9.56.1");
}

TEST(SystemInterpreter, TheMachinesInterpreterIsComplete) {
  SystemInterpreter interpreter = MachineInterpreter();
  EXPECT_EQ(fs::path(interpreter.GhostscriptFolder()).parent_path(), "/usr/share/ghostscript");
  EXPECT_EQ(Failure([&] { interpreter.CheckStartupFolder(); }), "");
  EXPECT_EQ(Failure([&] { interpreter.CheckFontsFolder(); }), "");
}

TEST(SystemInterpreter, EachMissingPartNamesItselfAndItsPackage) {
  const SystemInterpreter machine = MachineInterpreter();
  const std::string library = machine.LibraryPath();
  const std::string share = fs::path(machine.GhostscriptFolder()).parent_path();
  const std::string version = fs::path(machine.GhostscriptFolder()).filename();
  // The package is named after the library's run-time number: "libgs.so.10" without "libgs.so."
  // leaves "10", so the package is "libgs10".
  const std::string package = "libgs" + SystemInterpreter::LibraryName().substr(std::string("libgs.so.").size());

  testsupport::TempDir dir;
  const std::string root = dir.Path().string();
  testsupport::ScopedEnv variable("DOCUVELLE_INTERPRETER_ROOT", root);
  {
    SystemInterpreter interpreter;
    EXPECT_EQ(Failure([&] { interpreter.CheckLibrary(); }),
              "The interpreter library [" + root + library + "] is not installed (Debian package " + package + ").");
  }
  {
    // A file that exists but cannot be loaded; only the message's start is compared, because the
    // reason after the colon comes from the loader.
    testsupport::WriteFile(root + library, "not a library");
    SystemInterpreter interpreter;
    std::string failure = Failure([&] { interpreter.CheckLibrary(); });
    EXPECT_EQ(failure.rfind("The interpreter library [" + root + library + "] cannot be used: ", 0), 0u) << failure;
    // Removed so that the link made below can take this path.
    fs::remove(root + library);
  }
  // The resolved library file must also exist under root, since the link at root plus library
  // points at the canonical path.
  LinkPart(root, fs::canonical(library));
  fs::create_symlink(fs::canonical(library), root + library);
  SystemInterpreter interpreter;
  EXPECT_EQ(Failure([&] { interpreter.CheckLibrary(); }), "");
  // The Ghostscript folder comes from the loaded library's version but lies under the test's root.
  EXPECT_EQ(interpreter.GhostscriptFolder(), root + share + "/" + version);
  EXPECT_EQ(Failure([&] { interpreter.CheckStartupFolder(); }),
            "The interpreter's start-up folder [" + root + share + "/" + version +
                "/Resource/Init] is not installed (Debian package " + package + "-common).");

  // Linking the whole share folder supplies the start-up folder; the fonts folder is still
  // missing, so that check must name fonts-urw-base35.
  LinkPart(root, share);
  EXPECT_EQ(Failure([&] { interpreter.CheckStartupFolder(); }), "");
  EXPECT_EQ(Failure([&] { interpreter.CheckFontsFolder(); }),
            "The interpreter's fonts folder [" + root + machine.FontsFolder() +
                "] is not installed (Debian package fonts-urw-base35).");
  LinkPart(root, machine.FontsFolder());
  EXPECT_EQ(Failure([&] { interpreter.CheckFontsFolder(); }), "");
}
