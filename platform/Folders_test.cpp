/*
 * Checks that the folder queries follow their environment variables: an unset variable gives the
 * built-in default, an absolute path replaces it, and a relative or empty one makes the query
 * fail. The inner blocks check the defaults before the outer settings are made.
 */
#include "platform/Folders.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "tests/support/TestSupport.h"

TEST(Folders, VariablesReplaceTheDefaults) {
  {
    testsupport::ScopedEnv system("DOCUVELLE_SYSTEM_DIR", std::nullopt);
    testsupport::ScopedEnv windows("DOCUVELLE_WINDOWS_DIR", std::nullopt);
    EXPECT_EQ(platform::SystemFolder(), "/usr/local/lib");
    EXPECT_EQ(platform::WindowsFolder(), "/etc/docuvelle");
  }
  testsupport::ScopedEnv system("DOCUVELLE_SYSTEM_DIR", "/tmp/sandbox/lib");
  testsupport::ScopedEnv windows("DOCUVELLE_WINDOWS_DIR", "/tmp/sandbox/etc");
  EXPECT_EQ(platform::SystemFolder(), "/tmp/sandbox/lib");
  EXPECT_EQ(platform::WindowsFolder(), "/tmp/sandbox/etc");
}

TEST(Folders, RelativeFolderFailsTheQuery) {
  testsupport::ScopedEnv system("DOCUVELLE_SYSTEM_DIR", "lib");
  // An empty variable holds no absolute path, so it fails the query just as a relative one does.
  testsupport::ScopedEnv windows("DOCUVELLE_WINDOWS_DIR", "");
  errno = 0;
  EXPECT_EQ(platform::SystemFolder(), std::nullopt);
  // errno was cleared just before, so EINVAL here can only come from the failed query.
  EXPECT_EQ(errno, EINVAL);
  EXPECT_EQ(platform::WindowsFolder(), std::nullopt);
}

TEST(Folders, InterpreterRootIsAPrefix) {
  {
    testsupport::ScopedEnv root("DOCUVELLE_INTERPRETER_ROOT", std::nullopt);
    EXPECT_EQ(platform::InterpreterRoot(), "");
  }
  testsupport::ScopedEnv root("DOCUVELLE_INTERPRETER_ROOT", "/tmp/sandbox/interpreter/");
  // The variable's trailing slash is removed from the prefix.
  EXPECT_EQ(platform::InterpreterRoot(), "/tmp/sandbox/interpreter");
}

TEST(Folders, ServicePlacesFollowTheirVariables) {
  struct Case {
    const char* variable;
    std::optional<std::string> (*query)();
    std::string fallback;
  };
  // Each case pairs a variable with its query and default, so all three service places go through
  // the same unset, absolute and relative checks.
  const Case cases[] = {{"DOCUVELLE_SYSTEMD_DIR", platform::SystemdUnitFolder, "/etc/systemd/system"},
                        {"DOCUVELLE_LOGROTATE_DIR", platform::LogrotateFolder, "/etc/logrotate.d"},
                        {"DOCUVELLE_LOG_DIR", platform::ServiceLogFolder, "/var/log/docuvelle"}};
  for (const Case& c : cases) {
    {
      testsupport::ScopedEnv unset(c.variable, std::nullopt);
      EXPECT_EQ(c.query(), c.fallback) << c.variable;
    }
    {
      testsupport::ScopedEnv sandbox(c.variable, "/tmp/sandbox/place");
      EXPECT_EQ(c.query(), "/tmp/sandbox/place") << c.variable;
    }
    testsupport::ScopedEnv relative(c.variable, "place");
    // A relative path fails these queries just as it fails the installer's folders.
    EXPECT_EQ(c.query(), std::nullopt) << c.variable;
  }
}
