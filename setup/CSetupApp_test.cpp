#include "setup/CSetupApp.h"

#include <gtest/gtest.h>

// Only one leading '-' or '/' followed by "uninstall", in any letter case, selects removal,
// wherever it stands among other arguments.
TEST(CSetupApp, OnlyTheUninstallFlagSelectsRemoval) {
  struct Case {
    std::vector<std::string> arguments;
    bool removal;
  };
  const Case cases[] = {
      {{}, false},
      {{"/UNINSTALL"}, true},
      {{"-uninstall"}, true},
      {{"-UnInstall"}, true},
      {{"uninstall"}, false},
      {{"-uninstallx"}, false},
      {{"--uninstall"}, false},
      {{"-"}, false},
      {{"-quiet", "x", "/uninstall"}, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CSetupApp::RemovalRequested(c.arguments), c.removal) << ::testing::PrintToString(c.arguments);
  }
}
