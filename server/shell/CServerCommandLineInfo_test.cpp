/*
 * Runs a table of argument lists through the parser; each list starts from port 80 and gives the
 * port expected afterwards.
 */
#include "server/shell/CServerCommandLineInfo.h"

#include <gtest/gtest.h>

namespace {

struct Case {
  std::vector<std::string> args;
  int port;
};

class CommandLine : public ::testing::TestWithParam<Case> {};

TEST_P(CommandLine, SetsThePortOnlyAfterThePortSwitch) {
  ServerSettings settings;
  settings.port = 80;  // as read from "PortNumber"
  CServerCommandLineInfo commandLine(settings);
  commandLine.ParseCommandLine(GetParam().args);
  EXPECT_EQ(GetParam().port, settings.port);
  // No case expects the command line to set 80 itself, so any other resulting port means PortGiven
  // must be true.
  EXPECT_EQ(GetParam().port != 80, commandLine.PortGiven());
}

// "--port" loses only one dash and so is no port switch. In "-port", "-81" the second argument is
// a switch too, so no number follows. A number placed before the switch is ignored.
INSTANTIATE_TEST_SUITE_P(
    Table, CommandLine,
    ::testing::Values(Case{{}, 80}, Case{{"-port", "81"}, 81}, Case{{"-PORT", "81"}, 81},
                      Case{{"/port", "81"}, 81}, Case{{"/pOrT", "81"}, 81}, Case{{"-port", "0"}, 80},
                      Case{{"-port", "abc"}, 80}, Case{{"-port", "81", "82"}, 82}, Case{{"-port", "81", "0"}, 81},
                      Case{{"-port", "81x"}, 81}, Case{{"-port", " 81"}, 81}, Case{{"-port"}, 80},
                      Case{{"81"}, 80}, Case{{"81", "-port"}, 80}, Case{{"-other", "81"}, 80},
                      Case{{"port", "81"}, 80}, Case{{"--port", "81"}, 80}, Case{{"-port", "-81"}, 80},
                      // expectPort stays set past other switches.
                      Case{{"-port", "-other", "81"}, 81},
                      // A number past the int range is held to it, not overflowed.
                      Case{{"-port", "99999999999"}, 2147483647}));

}  // namespace
