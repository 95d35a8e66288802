/*
 * Tests the dialog's defaults, OnOK's checks on field texts and DoModal's prompt loop. The loop is
 * driven by a ScriptedTerminal built from answer lines, and its Shown() text is compared with the
 * expected prompts and messages. Every case builds a fresh dialog and terminal, so nothing carries
 * over between rows.
 */
#include "setup/CInstallDlg.h"

#include <gtest/gtest.h>

#include "tests/support/SetupTestSupport.h"

using setuptest::ScriptedTerminal;

TEST(CInstallDlg, DefaultsAreTheOptFoldersAndPort80) {
  CInstallDlg dialog;
  EXPECT_EQ(dialog.mainFolder, "/opt/Tarnwick Software/Docuvelle");
  EXPECT_EQ(dialog.dataFolder, "/opt/Tarnwick Software/Docuvelle/data");
  EXPECT_EQ(dialog.port, 80u);
}

TEST(CInstallDlg, OkChecksTheFields) {
  struct Case {
    const char* main;
    const char* data;
    const char* port;
    CInstallDlg::OkCheck result;
    const char* shown;
    const char* mainAfter;
    const char* dataAfter;
    unsigned portAfter;
  };
  using Check = CInstallDlg::OkCheck;
  // The rows cover these outcomes. Both folders are trimmed, and one trailing slash is removed, so
  // "/srv/a//" keeps one slash. Ports 0 and 70000 pass because only the 32-bit range is checked.
  // Text, a sign, an empty field or 4294967296 give kBadPort. A blank data field, or a blank main
  // field, gives kRefused with the matching message.
  const Case cases[] = {
      {"  /srv/Docuvelle/ ", "\t/srv/data/\t", "8080", Check::kAccepted, "", "/srv/Docuvelle", "/srv/data", 8080},
      {"/srv/a//", "/srv/b", "0", Check::kAccepted, "", "/srv/a/", "/srv/b", 0},
      {"/srv/a", "/srv/b", "70000", Check::kAccepted, "", "/srv/a", "/srv/b", 70000},
      {"/srv/a", "/srv/b", " 81 ", Check::kAccepted, "", "/srv/a", "/srv/b", 81},
      {"/srv/a", "/srv/b", "http", Check::kBadPort, "Please enter a positive integer.\n", "main", "data", 80},
      {"/srv/a", "/srv/b", "-1", Check::kBadPort, "Please enter a positive integer.\n", "main", "data", 80},
      {"/srv/a", "/srv/b", "4294967296", Check::kBadPort, "Please enter a positive integer.\n", "main", "data", 80},
      {"/srv/a", "/srv/b", "", Check::kBadPort, "Please enter a positive integer.\n", "main", "data", 80},
      {"/srv/a", "   ", "80", Check::kRefused, "data directory field is empty\n", "/srv/a", "", 80},
      {"", "", "80", Check::kRefused, "data directory field is empty\n", "", "", 80},
      {" ", "/srv/b", "80", Check::kRefused, "main directory field is empty\n", "", "/srv/b", 80},
  };
  for (const Case& c : cases) {
    CInstallDlg dialog;
    // Members start as "main" and "data" so that a row shows whether OnOK overwrote them. kBadPort
    // rows keep them, and kRefused rows show the trimmed, possibly empty, texts.
    dialog.mainFolder = "main";
    dialog.dataFolder = "data";
    ScriptedTerminal terminal;
    // The row's inputs go into the failure message to identify which case failed.
    EXPECT_EQ(dialog.OnOK(c.main, c.data, c.port), c.result) << c.main << "|" << c.data << "|" << c.port;
    EXPECT_EQ(terminal.Shown(), c.shown);
    EXPECT_EQ(dialog.mainFolder, c.mainAfter);
    EXPECT_EQ(dialog.dataFolder, c.dataAfter);
    EXPECT_EQ(dialog.port, c.portAfter);
  }
}

TEST(CInstallDlg, EmptyAnswersKeepTheShownValues) {
  // Three empty answers accept every field as shown. The expected output shows each prompt with
  // its current value in brackets, and mainFolder keeps its default.
  ScriptedTerminal terminal("\n\n\n");
  CInstallDlg dialog;
  EXPECT_EQ(dialog.DoModal(), CInstallDlg::IDOK);
  EXPECT_EQ(terminal.Shown(),
            "Docuvelle Server Installation\n"
            "Install to directory: [/opt/Tarnwick Software/Docuvelle]: \n"
            "Data Directory: [/opt/Tarnwick Software/Docuvelle/data]: \n"
            "TCP/IP Port: [80]: \n");
  EXPECT_EQ(dialog.mainFolder, "/opt/Tarnwick Software/Docuvelle");
}

TEST(CInstallDlg, RefusalsAskAgainKeepingWhatWasTyped) {
  // A bad port asks for the port alone; an empty folder asks for all fields.
  ScriptedTerminal terminal("/srv/main/\n  \nabc\n8080\n\n/srv/data\n\n");
  CInstallDlg dialog;
  ASSERT_EQ(dialog.DoModal(), CInstallDlg::IDOK);
  EXPECT_EQ(terminal.Shown(),
            "Docuvelle Server Installation\n"
            "Install to directory: [/opt/Tarnwick Software/Docuvelle]: \n"
            "Data Directory: [/opt/Tarnwick Software/Docuvelle/data]: \n"
            "TCP/IP Port: [80]: \n"
            "Please enter a positive integer.\n"
            "TCP/IP Port: [abc]: \n"
            "data directory field is empty\n"
            "Install to directory: [/srv/main/]: \n"
            "Data Directory: [  ]: \n"
            "TCP/IP Port: [8080]: \n");
  EXPECT_EQ(dialog.mainFolder, "/srv/main");
  EXPECT_EQ(dialog.dataFolder, "/srv/data");
  EXPECT_EQ(dialog.port, 8080u);
}

TEST(CInstallDlg, EndOfInputOrEscapeCancels) {
  // No input at all, input ending after the first answer, and an escape answer at the data field
  // each cancel before OnOK runs, so mainFolder keeps its default.
  for (const char* answers : {"", "/srv/main\n", "/srv/main\n\x1b\n"}) {
    ScriptedTerminal terminal(answers);
    CInstallDlg dialog;
    EXPECT_EQ(dialog.DoModal(), CInstallDlg::IDCANCEL) << answers;
    EXPECT_EQ(dialog.mainFolder, "/opt/Tarnwick Software/Docuvelle");
  }
}
