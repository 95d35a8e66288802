/*
 * Checks the port and folder start-up checks, capturing the message box text on standard error and
 * the log in a temporary folder, and compares both with the messages each case expects.
 */
#include "server/shell/StartupChecks.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using testsupport::LogEntries;
using testsupport::TempCurrentDir;

// Runs the check and gives its result with what it logged and showed.
template <typename Check>
bool Checked(const TempCurrentDir& dir, Check check, std::string& shown, std::vector<std::string>& logged) {
  // Capturing starts just before the check and the log is read just after, so only the check's own
  // output is compared.
  testing::internal::CaptureStderr();
  bool result = check();
  shown = testing::internal::GetCapturedStderr();
  logged = LogEntries(dir.Log());
  return result;
}

TEST(StartupChecks, APortOutsideOneTo65535IsRefusedNamingWhereItCameFrom) {
  struct Case {
    int port;
    bool fromCommandLine;
    std::string message;  // empty: accepted
  };
  const std::string range = ": a port is a number from 1 to 65535.";
  // 1 and 65535 are the accepted edges, while 0, -1, 65536 and the largest int are refused. The
  // source wording depends only on fromCommandLine.
  const std::vector<Case> cases = {
      {1, true, ""},
      {80, false, ""},
      {65535, true, ""},
      {83643, true, "Invalid port 83643 given with -port" + range},
      {65536, false, "Invalid port 65536 in \"PortNumber\" of the configuration" + range},
      {0, false, "Invalid port 0 in \"PortNumber\" of the configuration" + range},
      {-1, false, "Invalid port -1 in \"PortNumber\" of the configuration" + range},
      {2147483647, true, "Invalid port 2147483647 given with -port" + range},
  };
  for (const Case& c : cases) {
    // Each case gets a fresh folder, so its log starts empty.
    TempCurrentDir dir;
    std::string shown;
    std::vector<std::string> logged;
    EXPECT_EQ(c.message.empty(), Checked(dir, [&] { return CheckPort(c.port, c.fromCommandLine); }, shown, logged))
        << c.port;
    if (c.message.empty()) {
      EXPECT_EQ("", shown);
      EXPECT_TRUE(logged.empty());
    } else {
      // The shown text ends in a line break, and the log entry carries level 0.
      EXPECT_EQ(c.message + "\n", shown);
      EXPECT_EQ(std::vector<std::string>{"0, " + c.message}, logged);
    }
  }
}

TEST(StartupChecks, MissingFoldersAreEachReportedOnce) {
  struct Case {
    const char* what;
    std::vector<std::string> folders;  // below the sandbox root
    std::vector<std::string> files;
    std::vector<std::string> messages;
  };
  const std::string missing = "cannot be used: No such file or directory.";
  const std::string main = "Main folder ROOT/main (\"MainPath\") ";
  const std::string web = "Web folder ROOT/main/webdocs (\"webdocs\" in \"MainPath\") ";
  const std::string data = "Data folder ROOT/data (\"DataPath\") ";
  // A missing main folder suppresses the web folder message, but the data folder is still checked,
  // and a file where a folder belongs gives "Not a directory".
  const std::vector<Case> cases = {
      {"all there", {"main/webdocs", "data"}, {}, {}},
      {"no main folder", {"data"}, {}, {main + missing}},
      {"no web folder", {"main", "data"}, {}, {web + missing}},
      {"no data folder", {"main/webdocs"}, {}, {data + missing}},
      {"nothing", {}, {}, {main + missing, data + missing}},
      {"a file for a folder",
       {"main"},
       {"main/webdocs", "data"},
       {web + "cannot be used: Not a directory.", data + "cannot be used: Not a directory."}},
  };
  for (const Case& c : cases) {
    TempCurrentDir dir;
    const fs::path root = dir.Path() / "root";
    for (const std::string& folder : c.folders) fs::create_directories(root / folder);
    for (const std::string& file : c.files) testsupport::WriteFile(root / file, "x");
    ServerSettings settings;
    settings.MainPath = (root / "main").string();
    // The web folder ends in "/", but its message names it without the trailing slash.
    settings.webFolder = settings.MainPath + "/webdocs/";
    settings.DataPath = (root / "data").string();

    std::string expectedShown;
    std::vector<std::string> expectedLog;
    for (std::string message : c.messages) {
      // Every "ROOT" in the message is replaced by the actual sandbox path.
      for (std::size_t at; (at = message.find("ROOT")) != std::string::npos;) message.replace(at, 4, root.string());
      expectedShown += message + "\n";
      expectedLog.push_back("0, " + message);
    }
    std::string shown;
    std::vector<std::string> logged;
    EXPECT_EQ(c.messages.empty(), Checked(dir, [&] { return CheckFolders(settings); }, shown, logged)) << c.what;
    EXPECT_EQ(expectedShown, shown) << c.what;
    EXPECT_EQ(expectedLog, logged) << c.what;
  }
}

}  // namespace
