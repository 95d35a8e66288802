/*
 * Drives the terminal dialogs from string streams. The tests check which answers YesNo accepts and
 * how Field keeps a value, takes a new one and cancels. They also check that Message adds a line
 * break only when one is missing, and that Replace swaps the active terminal until nullptr
 * restores the console.
 */
#include "platform/Terminal.h"

#include <gtest/gtest.h>

#include <sstream>

using platform::Terminal;

TEST(Terminal, YesNoAcceptsOnlyYOrYes) {
  struct Case {
    const char* input;
    bool yes;
  };
  const Case cases[] = {
      {"y\n", true},   {"Y\n", true},    {"yes\n", true},  {"YeS\r\n", true}, {" yes \n", true},
      {"yes", true},   {"n\n", false},   {"\n", false},    {"yeah\n", false}, {"ye\n", false},
      {"", false},     {"no\nyes\n", false},
  };
  for (const Case& c : cases) {
    std::istringstream in(c.input);
    std::ostringstream out;
    Terminal terminal(in, out, false);
    EXPECT_EQ(terminal.YesNo("Reboot now?"), c.yes) << c.input;
    // Not interactive, the terminal ends the prompt line itself, so every case, the empty input
    // included, prints the same text ending in one line break.
    EXPECT_EQ(out.str(), "Reboot now? [y/N] \n");
  }
}

TEST(Terminal, FieldKeepsTheValueOnAnEmptyLineAndCancelsAtTheEnd) {
  // Four Field calls on three lines: the empty line keeps /srv/data, the next line is taken, the
  // Escape line cancels, and the fourth call meets the end of the input.
  std::istringstream in("\n/srv/other\n\x1b\n");
  std::ostringstream out;
  Terminal terminal(in, out, true);
  EXPECT_EQ(terminal.Field("Data Directory:", "/srv/data"), "/srv/data");
  EXPECT_EQ(terminal.Field("Data Directory:", "/srv/data"), "/srv/other");
  EXPECT_EQ(terminal.Field("Data Directory:", "/srv/data"), std::nullopt);
  EXPECT_EQ(terminal.Field("Data Directory:", "/srv/data"), std::nullopt);
  // A person's Enter ends each prompt line.
  std::string prompt = "Data Directory: [/srv/data]: ";
  EXPECT_EQ(out.str(), prompt + prompt + prompt + prompt);
}

TEST(Terminal, MessageEndsInOneLineBreak) {
  std::ostringstream out;
  std::istringstream in;
  Terminal terminal(in, out, false);
  terminal.Message("The install failed.");
  terminal.Message("two\nlines\n");
  EXPECT_EQ(out.str(), "The install failed.\ntwo\nlines\n");
}

TEST(Terminal, ReplacementIsUsedUntilRestored) {
  std::istringstream in("y\n");
  std::ostringstream out;
  Terminal scripted(in, out, false);
  Terminal& console = Terminal::Active();
  Terminal::Replace(&scripted);
  EXPECT_EQ(&Terminal::Active(), &scripted);
  EXPECT_TRUE(Terminal::Active().YesNo("Go?"));
  Terminal::Replace(nullptr);
  EXPECT_EQ(&Terminal::Active(), &console);
}
