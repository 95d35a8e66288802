/*
 * Tests the service's texts and its install and removal steps. Some tests compare UnitText and
 * UnitWord output line by line. Others run systemd-analyze and logrotate on the filled texts where
 * those programs are installed, and compare the texts with package files found in the build
 * folder. The fixture tests need root. Environment variables redirect the unit, logrotate, log and
 * registry paths into a temporary folder and select the nobody account. They also make each
 * systemctl call append a line to systemctl.txt, so the order of calls can be checked.
 */
#include "setup/StartupService.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <regex>

#include "tests/support/SetupTestSupport.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::ScopedEnv;
using testsupport::WriteFile;

namespace {

// Looks up nobody and its primary group; a default account is returned when either lookup fails.
platform::SystemAccount Nobody() {
  const passwd* user = ::getpwnam("nobody");
  const group* userGroup = user != nullptr ? ::getgrgid(user->pw_gid) : nullptr;
  if (user == nullptr || userGroup == nullptr) return {};
  return {"nobody", userGroup->gr_name, user->pw_uid, user->pw_gid};
}

// The lines of the text that begin with the key.
std::vector<std::string> Lines(const std::string& text, const std::string& key) {
  std::vector<std::string> found;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    // rfind with position 0 matches only at the start of a line, so an empty result means no line
    // begins with the key.
    if (line.rfind(key, 0) == 0) found.push_back(line);
  }
  return found;
}

}  // namespace

TEST(StartupService, UnitNamesThePlacesAndBindsLowPortsOnly) {
  struct Case {
    unsigned port;
    std::vector<std::string> ambient;
    std::vector<std::string> bounding;
  };
  // 1023 and 1024 sit on either side of kFirstUnprivilegedPort: the first still gets the ambient
  // capability, the second only the empty bounding set.
  const Case cases[] = {{80, {"AmbientCapabilities=CAP_NET_BIND_SERVICE"}, {"CapabilityBoundingSet=CAP_NET_BIND_SERVICE"}},
                        {1023, {"AmbientCapabilities=CAP_NET_BIND_SERVICE"}, {"CapabilityBoundingSet=CAP_NET_BIND_SERVICE"}},
                        {1024, {}, {"CapabilityBoundingSet="}},
                        {8080, {}, {"CapabilityBoundingSet="}}};
  const platform::SystemAccount account{"docuvelle", "docuvelle", 999, 999};
  for (const Case& c : cases) {
    // The data folder holds '%', so its writable-path word must show it doubled.
    StartupService::Places places{"/opt/Tarnwick Software/Docuvelle/Docuvelle", "/srv/data 100%", "/var/log/docuvelle",
                                  "/etc/docuvelle", c.port};
    const std::string unit = StartupService::UnitText(places, account);
    EXPECT_EQ(Lines(unit, "AmbientCapabilities="), c.ambient) << c.port;
    EXPECT_EQ(Lines(unit, "CapabilityBoundingSet="), c.bounding) << c.port;
    // The program path has a space but no '$' or '%', so it is only quoted.
    EXPECT_EQ(Lines(unit, "ExecStart="), std::vector<std::string>{"ExecStart=\"/opt/Tarnwick Software/Docuvelle/Docuvelle\""});
    EXPECT_EQ(Lines(unit, "ReadWritePaths="),
              std::vector<std::string>{"ReadWritePaths=\"/srv/data 100%%\" \"/etc/docuvelle\" \"/var/log/docuvelle\""});
    EXPECT_EQ(Lines(unit, "User="), std::vector<std::string>{"User=docuvelle"});
    // The log folder appears unquoted as the working folder.
    EXPECT_EQ(Lines(unit, "WorkingDirectory="), std::vector<std::string>{"WorkingDirectory=/var/log/docuvelle"});
    // No @NAME@ may remain, so every placeholder in the template must be one that UnitText fills.
    EXPECT_FALSE(std::regex_search(unit, std::regex("@[A-Z_]+@"))) << unit;
  }
}

TEST(StartupService, UnitWordsEscapeWhatTheUnitFormatInterprets) {
  struct Case {
    std::string path;
    bool commandLine;
    std::string word;
  };
  // '%' is doubled whether or not it is a command line; '$' is doubled only for a command line, as
  // the two $HOME cases show.
  const Case cases[] = {{"/opt/a b", true, "\"/opt/a b\""},
                        {"/opt/50%", false, "\"/opt/50%%\""},
                        {"/opt/$HOME", true, "\"/opt/$$HOME\""},
                        {"/opt/$HOME", false, "\"/opt/$HOME\""},
                        {"/opt/\"q\"\\", false, "\"/opt/\\\"q\\\"\\\\\""}};
  for (const Case& c : cases) EXPECT_EQ(StartupService::UnitWord(c.path, c.commandLine), c.word) << c.path;
}

// Fills the unit for a low and a high port, with a main folder whose name holds a space and '%',
// and expects systemd-analyze verify to exit with 0 and print nothing.
TEST(StartupService, SystemdAcceptsTheUnit) {
  const fs::path analyze = testsupport::FindProgram("systemd-analyze");
  if (analyze.empty()) GTEST_SKIP() << "systemd-analyze is not installed (package systemd): the unit is not verified";
  // The account need not exist for the check ("nobody" would be reported
  // as unsafe).
  const platform::SystemAccount account{"docuvelle", "docuvelle", 999, 999};
  for (unsigned port : {80u, 8080u}) {
    testsupport::TempDir dir;
    const fs::path main = dir.Path() / "Tarnwick Software" / "Docuvelle 100%";
    fs::create_directories(main);
    // The unit's program is made a real executable by copying /bin/true into the main folder.
    fs::copy_file("/bin/true", main / "Docuvelle");
    StartupService::Places places{(main / "Docuvelle").string(), (dir.Path() / "data").string(),
                                  (dir.Path() / "log").string(), (dir.Path() / "etc").string(), port};
    WriteFile(dir.Path() / "docuvelle.service", StartupService::UnitText(places, account));
    const fs::path output = dir.Path() / "verify.txt";
    // Each path is wrapped in single quotes for the shell; output and errors go to verify.txt so a
    // failure prints what the verifier said.
    const std::string command = "'" + analyze.string() + "' verify --man=no '" + (dir.Path() / "docuvelle.service").string() +
                                "' >'" + output.string() + "' 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << ReadFile(output);
    EXPECT_EQ(ReadFile(output), "") << port;
  }
}

// Installation and removal in a sandbox: the account is "nobody" (so that
// nothing is added to the machine), systemctl is a recording stand-in.
class StartupServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // GTEST_SKIP returns from SetUp, so without root nothing is created and the test body does not
    // run.
    if (::geteuid() != 0) GTEST_SKIP() << "handing folders to the service account needs root";
    fs::create_directories(Main());
    fs::create_directories(Data() / "queue");
    fs::create_directories(Etc());
    WriteFile(Data() / "1.ps", "%!PS\n");
    // A real file in the main folder, so Install must move its line into the log folder and put a
    // link in its place.
    WriteFile(Main() / "zanduServer.log", "old line\n");
    // The registry file must exist because OpenConfiguration changes its group and mode.
    WriteFile(Etc() / "registry.reg", "Windows Registry Editor Version 5.00\n");
  }
  fs::path Main() const { return dir_.Path() / "main folder"; }
  fs::path Data() const { return dir_.Path() / "data"; }
  fs::path Etc() const { return dir_.Path() / "etc"; }
  fs::path Log() const { return dir_.Path() / "log"; }
  fs::path Unit() const { return dir_.Path() / "systemd" / "docuvelle.service"; }
  fs::path Logrotate() const { return dir_.Path() / "logrotate.d" / "docuvelle"; }
  fs::path Commands() const { return dir_.Path() / "systemctl.txt"; }
  std::string Shown() const { return fs::exists(Commands()) ? ReadFile(Commands()) : ""; }

  testsupport::TempDir dir_;
  // These members follow dir_ in declaration order, so its path is ready when they are built.
  ScopedEnv systemd_{"DOCUVELLE_SYSTEMD_DIR", (dir_.Path() / "systemd").string()};
  ScopedEnv logrotate_{"DOCUVELLE_LOGROTATE_DIR", (dir_.Path() / "logrotate.d").string()};
  ScopedEnv log_{"DOCUVELLE_LOG_DIR", Log().string()};
  ScopedEnv account_{"DOCUVELLE_SERVICE_ACCOUNT", "nobody"};
  ScopedEnv registry_{"DOCUVELLE_REGISTRY", (Etc() / "registry.reg").string()};
  // Each systemctl call is written as one line to systemctl.txt, which Shown reads back in call
  // order.
  ScopedEnv systemctl_{"DOCUVELLE_SYSTEMCTL", "echo >>'" + Commands().string() + "' systemctl"};
  setuptest::ScriptedTerminal terminal_;
};

TEST_F(StartupServiceTest, InstallHandsTheAccountItsFoldersThenStartsTheService) {
  const platform::SystemAccount account = Nobody();
  ASSERT_TRUE(StartupService().Install({Main().string(), Data().string(), 8080}));
  EXPECT_EQ(terminal_.Shown(), "");

  // Ownership must reach the nested file and folder below the data folder and the moved access log
  // in the log folder.
  for (const fs::path& path : {Data(), Data() / "1.ps", Data() / "queue", Log(), Log() / "zanduServer.log"}) {
    struct stat status {};
    ASSERT_EQ(::stat(path.c_str(), &status), 0) << path;
    EXPECT_EQ(status.st_uid, account.uid) << path;
  }
  // The main folder stays root's; its access log is the one in the log
  // folder, the old lines kept.
  EXPECT_EQ(fs::read_symlink(Main() / "zanduServer.log"), Log() / "zanduServer.log");
  EXPECT_EQ(ReadFile(Log() / "zanduServer.log"), "old line\n");
  // The lock file did not exist before Install, so its presence shows OpenConfiguration created
  // it; all three need the account's group with group write.
  for (const fs::path& path : {Etc(), Etc() / "registry.reg", Etc() / "registry.reg.lock"}) {
    struct stat status {};
    ASSERT_EQ(::stat(path.c_str(), &status), 0) << path;
    EXPECT_EQ(status.st_gid, account.gid) << path;
    EXPECT_TRUE(status.st_mode & S_IWGRP) << path;
  }

  // Places as Install builds them, with the program as the main folder plus /Docuvelle.
  StartupService::Places places{(Main() / "Docuvelle").string(), Data().string(), Log().string(), Etc().string(), 8080};
  EXPECT_EQ(ReadFile(Unit()), StartupService::UnitText(places, account));
  EXPECT_EQ(ReadFile(Logrotate()), StartupService::LogrotateText(Log().string(), account));
  EXPECT_EQ(Shown(), "systemctl daemon-reload\nsystemctl enable docuvelle.service\nsystemctl restart docuvelle.service\n");
}

TEST_F(StartupServiceTest, StopAndRemoveUndoTheService) {
  StartupService::Stop();
  EXPECT_EQ(Shown(), "");
  // Before installation Stop records nothing and Remove fails, because no unit exists.
  EXPECT_FALSE(StartupService().Remove(Main().string()));
  ASSERT_TRUE(StartupService().Install({Main().string(), Data().string(), 80}));
  // The installation's commands are cleared so only those of Stop and Remove remain.
  fs::remove(Commands());

  StartupService::Stop();
  EXPECT_TRUE(StartupService().Remove(Main().string()));
  // Stop's command comes first, then disable --now, then daemon-reload once the files are gone.
  EXPECT_EQ(Shown(), "systemctl stop docuvelle.service\nsystemctl disable --now docuvelle.service\nsystemctl daemon-reload\n");
  for (const fs::path& path : {Unit(), Logrotate(), Main() / "zanduServer.log"}) {
    // symlink_status is used so a dangling access-log link would still count as present.
    EXPECT_FALSE(fs::exists(fs::symlink_status(path))) << path;
  }
  // The documents and the logs stay.
  EXPECT_EQ(ReadFile(Data() / "1.ps"), "%!PS\n");
  EXPECT_EQ(ReadFile(Log() / "zanduServer.log"), "old line\n");
}

TEST_F(StartupServiceTest, FailedSystemctlFailsTheInstallation) {
  ScopedEnv failing("DOCUVELLE_SYSTEMCTL", "false");
  EXPECT_FALSE(StartupService().Install({Main().string(), Data().string(), 8080}));
  // daemon-reload is the first command, so its failure ends the chain and the message names it.
  EXPECT_EQ(terminal_.Shown(), "Unable to start the service docuvelle.service (systemctl daemon-reload failed).\n");
}

// Runs logrotate forced, with its own state file, on the filled file: both logs must be rotated,
// and the reload must run once.
TEST(StartupService, LogrotateRotatesBothLogsWithOneReload) {
  const fs::path logrotate = testsupport::FindProgram("logrotate");
  if (logrotate.empty()) GTEST_SKIP() << "logrotate is not installed: the logrotate file is not tried";
  if (::geteuid() != 0) GTEST_SKIP() << "the log folder is the account's: making it needs root";
  const platform::SystemAccount account = Nobody();
  testsupport::TempDir dir;
  const fs::path log = dir.Path() / "log";
  fs::create_directories(log);
  WriteFile(log / "zanduServer.log", "access\n");
  WriteFile(log / "Docuvelle Log.txt", "server\n");
  for (const fs::path& path : {log, log / "zanduServer.log", log / "Docuvelle Log.txt"}) {
    ASSERT_EQ(::chown(path.c_str(), account.uid, account.gid), 0);
  }
  ASSERT_EQ(::chmod(log.c_str(), 0750), 0);
  // The reload recorded instead of asking systemd.
  std::string text = StartupService::LogrotateText(log.string(), account);
  const std::size_t reload = text.find("systemctl reload docuvelle.service");
  ASSERT_NE(reload, std::string::npos);
  // The line holding the reload command is replaced up to its newline by an echo into reloads.txt,
  // so the test can count how often it runs.
  text.replace(reload, text.find('\n', reload) - reload, "echo reload >>'" + (dir.Path() / "reloads.txt").string() + "'");
  WriteFile(dir.Path() / "docuvelle", text);

  const std::string command = "'" + logrotate.string() + "' -f -s '" + (dir.Path() / "state").string() + "' '" +
                              (dir.Path() / "docuvelle").string() + "' >'" + (dir.Path() / "out.txt").string() + "' 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << ReadFile(dir.Path() / "out.txt");
  EXPECT_EQ(ReadFile(log / "zanduServer.log.1"), "access\n");
  EXPECT_EQ(ReadFile(log / "Docuvelle Log.txt.1"), "server\n");
  struct stat status {};
  ASSERT_EQ(::stat((log / "zanduServer.log").c_str(), &status), 0);
  // The recreated access log must belong to the account rather than root.
  EXPECT_EQ(status.st_uid, account.uid);
  EXPECT_EQ(ReadFile(dir.Path() / "reloads.txt"), "reload\n");
}

// Package files in the build folder must equal what UnitText and LogrotateText give for the
// package's fixed paths, port 80 and account docuvelle.
TEST(StartupService, PackageFillsTheTemplatesAsSetupDoes) {
  const fs::path built = testsupport::BuildDir() / "package";
  if (!fs::exists(built / "docuvelle.service")) GTEST_SKIP() << "the build folder holds no package files";
  const platform::SystemAccount account{"docuvelle", "docuvelle", 0, 0};
  StartupService::Places places{"/usr/lib/docuvelle/Docuvelle", "/var/lib/docuvelle", "/var/log/docuvelle",
                                "/etc/docuvelle", 80};
  EXPECT_EQ(ReadFile(built / "docuvelle.service"), StartupService::UnitText(places, account));
  EXPECT_EQ(ReadFile(built / "logrotate" / "docuvelle"), StartupService::LogrotateText("/var/log/docuvelle", account));
}

TEST_F(StartupServiceTest, DataFolderHoldingTheMainFolderIsRefused) {
  // Both the folder that holds the main folder and the root are refused before anything changes:
  // the main folder stays root's and no unit is written.
  for (const fs::path& data : {dir_.Path(), fs::path("/")}) {
    // A fresh terminal for each case, so each message is checked on its own.
    setuptest::ScriptedTerminal terminal;
    EXPECT_FALSE(StartupService().Install({Main().string(), data.string(), 8080})) << data;
    EXPECT_EQ(terminal.Shown(), "The data folder " + data.string() +
                                    " holds the main folder: the service's account cannot be given it.\n");
  }
  struct stat status {};
  ASSERT_EQ(::stat(Main().c_str(), &status), 0);
  EXPECT_EQ(status.st_uid, 0u);
  EXPECT_FALSE(fs::exists(Unit()));
}
