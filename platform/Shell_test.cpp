/*
 * Checks that DOCUVELLE_DESKTOP_ROOT holds both the programs and the autostart folders, that the
 * Startup group maps to autostart in any letter case, and that RequestRestart runs the replacement
 * command and returns its exit status.
 */
#include "platform/Shell.h"

#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"

TEST(Shell, DesktopRootHoldsBothMenus) {
  testsupport::ScopedEnv root("DOCUVELLE_DESKTOP_ROOT", "/tmp/desk");
  EXPECT_EQ(platform::ProgramsFolder(), "/tmp/desk/applications");
  EXPECT_EQ(platform::AutostartFolder(), "/tmp/desk/autostart");
  EXPECT_EQ(platform::StartMenuGroupFolder("Tarnwick Software"), "/tmp/desk/applications/Tarnwick Software");
  EXPECT_EQ(platform::StartMenuGroupFolder("Startup"), "/tmp/desk/autostart");
  EXPECT_EQ(platform::StartMenuGroupFolder("STARTUP"), "/tmp/desk/autostart");
}

TEST(Shell, RestartRunsTheReplacementCommand) {
  testsupport::TempDir dir;
  std::string record = (dir.Path() / "restart requested").string();
  // The command records that it ran and then exits 3, so the test sees both that it was run and
  // that its status came back.
  testsupport::ScopedEnv command("DOCUVELLE_RESTART_COMMAND", "echo reboot >> \"" + record + "\"; exit 3");
  EXPECT_EQ(platform::RequestRestart(), 3);
  EXPECT_EQ(testsupport::ReadFile(record), "reboot\n");
}
