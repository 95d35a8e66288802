// The Debian package end to end, on the machine itself: installed with
// dpkg, its server started as the service account with the unit's command
// line (a container has no systemd to start it), used over loopback, then
// removed (the documents stay) and purged (everything goes). It changes
// the machine, so it runs only as root with DOCUVELLE_SYSTEM_TESTS=1, as
// on CI's throwaway machine.
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <sstream>

#include "tests/support/RoundTrip.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ReadFile;

const fs::path kUnit = "/lib/systemd/system/docuvelle.service";
const fs::path kEnabledLink = "/etc/systemd/system/multi-user.target.wants/docuvelle.service";
const fs::path kLogrotate = "/etc/logrotate.d/docuvelle";
const fs::path kRegistry = "/etc/docuvelle/registry.reg";
const fs::path kDataFolder = "/var/lib/docuvelle";
const fs::path kLogFolder = "/var/log/docuvelle";

bool PackageInstalled() {
  return std::system("dpkg-query -W -f='${Status}' docuvelle 2>/dev/null | grep -q 'install ok installed'") == 0;
}

bool AccountExists() { return ::getpwnam("docuvelle") != nullptr; }

// The value of the unit's first line "key=value", without the quotes
// around a single quoted word.
std::string UnitValue(const std::string& unit, const std::string& key) {
  std::istringstream lines(unit);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(key + "=", 0) != 0) continue;
    std::string value = line.substr(key.size() + 1);
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    return value;
  }
  return "";
}

class PackageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* enabled = std::getenv("DOCUVELLE_SYSTEM_TESTS");
    if (::geteuid() != 0 || enabled == nullptr || std::string(enabled) != "1") {
      GTEST_SKIP() << "the package test installs the Debian package on this machine: it runs only as root with "
                      "DOCUVELLE_SYSTEM_TESTS=1";
    }
    ASSERT_FALSE(PackageInstalled()) << "docuvelle is installed on this machine already; the test leaves it alone";
    ASSERT_FALSE(fs::exists(kRegistry)) << kRegistry << " exists already; the test leaves it alone";
    package_ = Package();
    ASSERT_FALSE(package_.empty()) << "no docuvelle_*.deb in " << testsupport::BuildDir();
  }

  void TearDown() override {
    if (PackageInstalled() || AccountExists()) Dpkg("--purge docuvelle");
  }

  // The package in the build folder, made first when there is none.
  static fs::path Package() {
    for (int round = 0; round < 2; ++round) {
      for (const auto& entry : fs::directory_iterator(testsupport::BuildDir())) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("docuvelle_", 0) == 0 && entry.path().extension() == ".deb") return entry.path();
      }
      const std::string command = "cmake --build '" + testsupport::BuildDir().string() + "' --target package >/dev/null";
      if (round == 0 && std::system(command.c_str()) != 0) break;
    }
    return {};
  }

  // Runs dpkg with the arguments; its exit status, its output in output_.
  int Dpkg(const std::string& arguments) {
    const fs::path file = dir_.Path() / "dpkg.txt";
    const std::string command = "DEBIAN_FRONTEND=noninteractive dpkg " + arguments + " >'" + file.string() + "' 2>&1";
    const int status = std::system(command.c_str());
    output_ = ReadFile(file);
    return status;
  }

  testsupport::TempDir dir_;
  fs::path package_;
  std::string output_;
};

}  // namespace

TEST_F(PackageTest, InstallsServesRemovesAndPurges) {
  ASSERT_EQ(Dpkg("-i '" + package_.string() + "'"), 0) << output_;
  ASSERT_TRUE(AccountExists());
  const passwd* account = ::getpwnam("docuvelle");
  struct stat data {};
  ASSERT_EQ(::stat(kDataFolder.c_str(), &data), 0);
  EXPECT_EQ(data.st_uid, account->pw_uid);
  const std::string registry = ReadFile(kRegistry);
  EXPECT_NE(registry.find("\"MainPath\"=\"/usr/share/docuvelle\"\n"), std::string::npos) << registry;
  EXPECT_NE(registry.find("\"DataPath\"=\"/var/lib/docuvelle\"\n"), std::string::npos) << registry;
  EXPECT_TRUE(fs::exists(kLogrotate));
  EXPECT_TRUE(fs::exists(fs::symlink_status(kEnabledLink)));

  // The service as systemd would start it, on a free port instead of 80.
  const std::string unit = ReadFile(kUnit);
  const std::string user = UnitValue(unit, "User");
  ASSERT_EQ(user, "docuvelle");
  const int port = testsupport::FreePort();
  testsupport::Process server("/usr/bin/env",
                              {"-i", "PATH=/usr/sbin:/usr/bin:/sbin:/bin", "setpriv", "--reuid=" + user,
                               "--regid=" + UnitValue(unit, "Group"), "--init-groups", "--", UnitValue(unit, "ExecStart"),
                               "-port", std::to_string(port)},
                              UnitValue(unit, "WorkingDirectory"), {});
  ASSERT_TRUE(testsupport::WaitForPort(port)) << server.Stderr();
  EXPECT_EQ(testsupport::SubmitSearchAndView(port, 1), std::vector<std::string>{});
  server.Signal(SIGTERM);
  EXPECT_EQ(server.Wait(std::chrono::seconds(60)), 0) << server.Stderr();
  // The account advanced the counter in the configuration and wrote both logs.
  EXPECT_NE(ReadFile(kRegistry).find("\"FileId\"=dword:00000002\n"), std::string::npos) << ReadFile(kRegistry);
  EXPECT_NE(ReadFile(kLogFolder / "zanduServer.log").find("/indexer?title=Quarterly+report"), std::string::npos);
  EXPECT_TRUE(fs::exists(kLogFolder / "Docuvelle Log.txt"));

  ASSERT_EQ(Dpkg("-r docuvelle"), 0) << output_;
  EXPECT_NE(output_.find("docuvelle: the documents in /var/lib/docuvelle"), std::string::npos) << output_;
  EXPECT_TRUE(fs::exists(kDataFolder / "1.ps"));
  EXPECT_TRUE(fs::exists(kRegistry));
  EXPECT_FALSE(fs::exists(kUnit));

  ASSERT_EQ(Dpkg("--purge docuvelle"), 0) << output_;
  EXPECT_NE(output_.find("docuvelle: deleted the documents in /var/lib/docuvelle"), std::string::npos) << output_;
  for (const fs::path& path : {kDataFolder, kLogFolder, kRegistry, kLogrotate, kEnabledLink, fs::path("/usr/share/docuvelle")}) {
    EXPECT_FALSE(fs::exists(fs::symlink_status(path))) << path;
  }
  EXPECT_FALSE(AccountExists());
  EXPECT_EQ(::getgrnam("docuvelle"), nullptr);
}
