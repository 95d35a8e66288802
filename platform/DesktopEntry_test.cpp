/*
 * Tests the text of desktop entries. It checks when and how the program path is quoted and escaped
 * in Exec=, the order of the lines with every optional field given, and writing to a file or
 * reporting ENOENT for a missing folder.
 */
#include "platform/DesktopEntry.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "tests/support/TestSupport.h"

using platform::DesktopEntry;

TEST(DesktopEntry, ProgramIsQuotedOnlyWhenItMustBe) {
  struct Case {
    std::string target;
    std::string exec;
  };
  const Case cases[] = {
      {"/srv/Docuvelle/Docuvelle", "Exec=/srv/Docuvelle/Docuvelle\n"},
      {"/opt/Tarnwick Software/Docuvelle/Docuvelle", "Exec=\"/opt/Tarnwick Software/Docuvelle/Docuvelle\"\n"},
      {"/srv/100%/Docuvelle", "Exec=/srv/100%%/Docuvelle\n"},
      // Inside quotes '"', '`', '$' and '\' are escaped, and the backslash
      // once more as the value is a string.
      {"/srv/a$b\"c`d\\e/Docuvelle", "Exec=\"/srv/a\\\\$b\\\\\"c\\\\`d\\\\\\\\e/Docuvelle\"\n"},
      {"/srv/x;rm -rf/Docuvelle", "Exec=\"/srv/x;rm -rf/Docuvelle\"\n"},
      {"/srv/new\nline/Docuvelle", "Exec=\"/srv/new\\nline/Docuvelle\"\n"},
  };
  for (const Case& c : cases) {
    std::string text = platform::DesktopEntryText({"Docuvelle", c.target, "", "", "", ""});
    // The leading line break ties Exec= to the start of a line.
    EXPECT_NE(text.find("\n" + c.exec), std::string::npos) << text;
  }
}

TEST(DesktopEntry, OptionalFieldsAppearWhenGiven) {
  DesktopEntry entry{"Docuvelle", "/srv/D/Docuvelle", "-port 8080", "/srv/D", "Archive server", "/srv/D/icon.png"};
  EXPECT_EQ(platform::DesktopEntryText(entry),
            "[Desktop Entry]\nType=Application\nName=Docuvelle\nComment=Archive server\n"
            "Exec=/srv/D/Docuvelle -port 8080\nPath=/srv/D\nIcon=/srv/D/icon.png\nTerminal=false\n");
}

TEST(DesktopEntry, WritesOrReportsTheError) {
  testsupport::TempDir dir;
  DesktopEntry entry{"Docuvelle", "/srv/D/Docuvelle", "", "/srv/D", "", ""};
  EXPECT_EQ(platform::WriteDesktopEntry((dir.Path() / "Docuvelle.desktop").string(), entry), 0);
  EXPECT_EQ(testsupport::ReadFile(dir.Path() / "Docuvelle.desktop"), platform::DesktopEntryText(entry));
  EXPECT_EQ(platform::WriteDesktopEntry((dir.Path() / "absent" / "Docuvelle.desktop").string(), entry), ENOENT);
}
