/*
 * Checks the message texts through a scripted terminal whose Shown() holds each message followed
 * by a newline, along with the fallback text for unknown codes, the second registry message, the
 * cut at 1999 characters and the trace file.
 */
#include "setup/Messages.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "tests/support/SetupTestSupport.h"
#include "tests/support/TestSupport.h"

using testsupport::ScopedEnv;
using setuptest::ScriptedTerminal;

TEST(Messages, ReportAddsASecondFullStopAndTheSystemText) {
  ScriptedTerminal terminal;
  // The caller's own full stop plus the "%s. %s" format give the doubled stop.
  reportSystemError("RegOpenKeyEx failed.", ENOENT);
  EXPECT_EQ(terminal.Shown(), "RegOpenKeyEx failed.. No such file or directory\n");
}

TEST(Messages, CodeZeroStandsForTheLastSystemError) {
  ScriptedTerminal terminal;
  errno = EACCES;
  reportSystemError("RegCreateKeyEx failed.", 0);
  EXPECT_EQ(terminal.Shown(), "RegCreateKeyEx failed.. Permission denied\n");
}

TEST(Messages, CodeWithoutTextGivesErrorStringNotFound) {
  EXPECT_EQ(systemErrorText(987654), "Error string not found");
  ScriptedTerminal terminal;
  reportSystemError("RegOpenKeyEx failed.", 987654);
  EXPECT_EQ(terminal.Shown(), "RegOpenKeyEx failed.. Error string not found\n");
}

TEST(Messages, ARegistryFileThatCannotBeParsedIsNamedWithItsLine) {
  testsupport::TempDir dir;
  const std::string file = (dir.Path() / "registry.reg").string();
  ScopedEnv registry("DOCUVELLE_REGISTRY", file);
  {
    ScriptedTerminal terminal;
    // The registry file does not exist yet, and ENOENT ends the report after the first message.
    reportRegistryError("RegOpenKeyEx failed.", ENOENT);  // no file: an empty registry, nothing more to say
    EXPECT_EQ(terminal.Shown(), "RegOpenKeyEx failed.. No such file or directory\n");
  }
  // The fourth line of this file holds a dword with non-hexadecimal digits, so the registry file
  // cannot be parsed and EINVAL gets the second message.
  testsupport::WriteFile(file, "Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\A]\n\"x\"=dword:zz\n");
  ScriptedTerminal terminal;
  reportRegistryError("RegCreateKeyEx failed.", EINVAL);
  EXPECT_EQ(terminal.Shown(), "RegCreateKeyEx failed.. Invalid argument\nError reading configuration file " + file +
                                  ", line 4: dword: must be followed by 1 to 8 hexadecimal digits\n");
}

TEST(Messages, LongMessageIsCutTo1999Characters) {
  ScriptedTerminal terminal;
  std::string longText(2500, 'x');
  showMessage("%s", longText.c_str());
  // The 2000-byte buffer keeps 1999 characters plus the terminating NUL.
  EXPECT_EQ(terminal.Shown(), std::string(1999, 'x') + "\n");
}

TEST(Messages, TraceWritesOnlyWhenAskedAndKeepsErrno) {
  testsupport::TempDir dir;
  std::string file = (dir.Path() / "trace.txt").string();
  errno = EBUSY;
  trace(3, "Copying [%s] to [%s]\n", "a", "b");
  EXPECT_EQ(errno, EBUSY);
  EXPECT_FALSE(std::filesystem::exists(file));

  ScopedEnv traceFile("DOCUVELLE_SETUP_TRACE", file);
  errno = EBUSY;
  trace(3, "Copying [%s] to [%s]\n", "a", "b");
  EXPECT_EQ(errno, EBUSY);
  std::string text = testsupport::ReadFile(file);
  // "dd/mm/yyy-hh:mm:ss" with the years counted from 1900.
  EXPECT_TRUE(text.size() > 19 && text[2] == '/' && text[5] == '/' && text[9] == '-') << text;
  // The format's trailing newline is dropped, and the level 3 comes before the text.
  EXPECT_NE(text.find(" 3 Copying [a] to [b]\n"), std::string::npos) << text;
}
