// Start-up and shutdown of the real server program in a sandbox.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace testsupport;

// Registry key that the server reads its settings from, written with backslashes as the registry
// file's [key] lines hold them.
constexpr const char* kServerKey = "SOFTWARE\\Tarnwick Software\\Docuvelle\\Server";
// Log text that the tests expect on a first start only, that is, while "FirstTime" is still in the
// configuration; tests wait for it before they signal the server.
constexpr const char* kInstalled = "Installation of Docuvelle successfully completed.";
// The banner's last line, without its level prefix; a start that must not log kInstalled is
// awaited on this line instead.
constexpr const char* kBannerEnd = "---------------------------- Version 1.0, Build 165";

// Four entries that every start logs first, in the form LogEntries returns them, each with its
// level prefix "2, "; the failure tests append their own "0, " entries after a copy of it.
const std::vector<std::string> kBanner = {
    "2, --------------------------------- ",
    "2, ----------------------------- Docuvelle Starting up",
    "2, ---------------------------- Version 1.0, Build 165",
    "2, --------------------------------- ",
};

// Only the given arguments are passed, so an empty list leaves the port to "PortNumber" in the
// configuration; the sandbox root is the working folder.
std::unique_ptr<Process> StartServer(const ServerSandbox& sandbox, const std::vector<std::string>& args) {
  return std::make_unique<Process>(ServerProgram(), args, sandbox.Root(), sandbox.Env());
}

// Passes the sandbox's own port with -port, so the 80 that WriteFreshInstallation stores is not
// the port that is used.
std::unique_ptr<Process> StartServer(const ServerSandbox& sandbox) {
  return StartServer(sandbox, {"-port", std::to_string(sandbox.Port())});
}

// The values of a fresh installation, without "FileId" unless given.
void WriteFreshInstallation(const ServerSandbox& sandbox, const std::vector<RegValue>& extra) {
  std::vector<RegValue> values = {RegValue::Text("MainPath", sandbox.MainFolder().string()),
                                  RegValue::Text("DataPath", sandbox.DataFolder().string()),
                                  RegValue::Text("GSPath", "/usr/share/ghostscript"),
                                  RegValue::Dword("PortNumber", 80), RegValue::Dword("FirstTime", 1)};
  // Appending puts every extra value after the defaults, so a repeated name, such as "PortNumber",
  // follows the default 80 in the written key.
  values.insert(values.end(), extra.begin(), extra.end());
  WriteRegistry(sandbox.RegistryFile(), kServerKey, values);
}

// Only an unrelated key exists: the server must report six failed opens and then one "not found",
// on standard error and in the log, exit with a failure, and leave the file as it was.
TEST(Startup, WithoutTheKeyItReportsEveryReadAndEndsWithAFailure) {
  ServerSandbox sandbox;
  WriteRegistry(sandbox.RegistryFile(), "SOFTWARE\\Tarnwick Software\\Other", {RegValue::Dword("FileId", 1)});
  // Snapshot taken to show at the end that the failing server did not rewrite the registry file.
  std::string before = ReadFile(sandbox.RegistryFile());

  auto server = StartServer(sandbox);
  int status = server->Wait();
  EXPECT_NE(0, status);
  EXPECT_NE(-1, status);

  std::string expectedErr;
  // Standard error is compared whole, so both the count of six and the order, with "not found"
  // last, are part of the expectation.
  for (int i = 0; i < 6; ++i) expectedErr += "Initialisation failed, registry settings not able to be opened.\n";
  expectedErr += "Initialisation failed, registry settings not found.\n";
  EXPECT_EQ(expectedErr, server->Stderr());

  std::vector<std::string> expectedLog = kBanner;
  for (int i = 0; i < 6; ++i) {
    // In LogEntries each failed open appears as an error entry followed by an empty entry.
    expectedLog.push_back("0, Error opening registry: No such file or directory");
    expectedLog.push_back("");
  }
  expectedLog.push_back("0, Registry settings not present, check installation.");
  EXPECT_EQ(expectedLog, LogEntries(ReadFile(sandbox.LogFile())));
  EXPECT_EQ(before, ReadFile(sandbox.RegistryFile()));
}

// The key exists but holds only "MainPath" and "FileId", so no read fails, yet start-up stops with
// exit status 1 and a single "not found" report.
TEST(Startup, AnIncompleteConfigurationEndsStartUp) {
  ServerSandbox sandbox;
  WriteRegistry(sandbox.RegistryFile(), kServerKey,
                {RegValue::Text("MainPath", sandbox.MainFolder().string()), RegValue::Dword("FileId", 1)});
  auto server = StartServer(sandbox);
  EXPECT_EQ(1, server->Wait());
  EXPECT_EQ("Initialisation failed, registry settings not found.\n", server->Stderr());
  std::vector<std::string> expectedLog = kBanner;
  expectedLog.push_back("0, Registry settings not present, check installation.");
  EXPECT_EQ(expectedLog, LogEntries(ReadFile(sandbox.LogFile())));
}

TEST(Startup, AMalformedConfigurationFileIsReportedOnceWithItsPathAndLine) {
  ServerSandbox sandbox;
  std::string text = ReadFile(sandbox.RegistryFile());
  text.replace(text.find("\"PortNumber\"="), 1, "");  // the value name loses its opening quote
  WriteFile(sandbox.RegistryFile(), text);

  auto server = StartServer(sandbox);
  EXPECT_EQ(1, server->Wait());
  const std::string problem = "Error reading configuration file " + sandbox.RegistryFile().string() +
                              ", line 7: neither a [key] line, a \"name\"=value line nor a ; comment";
  // The parse problem comes first and is followed by the generic line on standard error, while the
  // log holds the problem exactly once after the banner.
  EXPECT_EQ(problem + "\nInitialisation failed, registry settings not able to be opened.\n", server->Stderr());
  std::vector<std::string> expectedLog = kBanner;
  expectedLog.push_back("0, " + problem);
  EXPECT_EQ(expectedLog, LogEntries(ReadFile(sandbox.LogFile())));
  // The server must not rewrite a file that it could not parse.
  EXPECT_EQ(text, ReadFile(sandbox.RegistryFile()));
}

// What an administrator sees when a folder of the configuration is gone:
// the folder and its setting, in the log and on standard error, and no
// server that answers 404 to everything.
TEST(Startup, AMissingFolderIsReportedAndEndsStartUp) {
  // Each case holds a pointer to the sandbox member that returns its folder, so every case removes
  // a different folder from a fresh sandbox of its own.
  struct Case {
    fs::path (ServerSandbox::*folder)() const;
    std::string name;
    std::string setting;
  };
  const std::vector<Case> cases = {
      {&ServerSandbox::MainFolder, "Main folder", "(\"MainPath\")"},
      {&ServerSandbox::WebFolder, "Web folder", "(\"webdocs\" in \"MainPath\")"},
      {&ServerSandbox::DataFolder, "Data folder", "(\"DataPath\")"},
  };
  for (const Case& c : cases) {
    ServerSandbox sandbox;
    const fs::path folder = (sandbox.*c.folder)();
    fs::remove_all(folder);
    auto server = StartServer(sandbox);
    EXPECT_EQ(1, server->Wait()) << c.name;
    // The server must not recreate the missing folder.
    EXPECT_FALSE(fs::exists(folder)) << c.name;

    // For the first case the message reads "Main folder <path> ("MainPath") cannot be used: No
    // such file or directory."
    const std::string message =
        c.name + " " + folder.string() + " " + c.setting + " cannot be used: No such file or directory.";
    EXPECT_EQ(message + "\nInitialisation failed.\n", server->Stderr());
    std::vector<std::string> expectedLog = kBanner;
    expectedLog.push_back("0, " + message);
    EXPECT_EQ(expectedLog, LogEntries(ReadFile(sandbox.LogFile())));
  }
}

// A port beyond 16 bits would be cut (83643 to 18107) and the server would
// listen where nobody looks for it.
TEST(Startup, APortOutsideOneTo65535IsRefused) {
  struct Case {
    std::vector<std::string> args;
    unsigned configuredPort;
    std::string message;
  };
  const std::string range = ": a port is a number from 1 to 65535.";
  // The second case sets "-other" between -port and its value, yet 65536 is still blamed on -port;
  // in the last case the message blames "PortNumber", so a -port of 0 leaves the configured 0 to
  // be checked.
  const std::vector<Case> cases = {
      {{"-port", "83643"}, 80, "Invalid port 83643 given with -port" + range},
      {{"-port", "-other", "65536"}, 80, "Invalid port 65536 given with -port" + range},
      {{}, 83643, "Invalid port 83643 in \"PortNumber\" of the configuration" + range},
      {{"-port", "0"}, 0, "Invalid port 0 in \"PortNumber\" of the configuration" + range},
  };
  for (const Case& c : cases) {
    ServerSandbox sandbox;
    WriteFreshInstallation(sandbox, {RegValue::Dword("PortNumber", c.configuredPort)});  // the later line wins
    auto server = StartServer(sandbox, c.args);
    EXPECT_EQ(1, server->Wait()) << c.message;
    EXPECT_EQ(c.message + "\nInitialisation failed.\n", server->Stderr());
    std::vector<std::string> expectedLog = kBanner;
    expectedLog.push_back("0, " + c.message);
    EXPECT_EQ(expectedLog, LogEntries(ReadFile(sandbox.LogFile())));
  }
}

// The first start logs kInstalled, stores "FileId" as dword 1 and removes "FirstTime"; a second
// start must log no second kInstalled and leave the registry file byte for byte as the first start
// left it.
TEST(Startup, TheFirstStartWritesFileIdAndDeletesFirstTimeOnce) {
  ServerSandbox sandbox;
  WriteFreshInstallation(sandbox, {});

  auto first = StartServer(sandbox);
  // On failure the log and standard error are printed to show how far start-up got.
  ASSERT_TRUE(WaitForFileText(sandbox.LogFile(), kInstalled)) << ReadFile(sandbox.LogFile()) << first->Stderr();
  first->Signal(SIGTERM);
  EXPECT_EQ(0, first->Wait());

  std::string registry = ReadFile(sandbox.RegistryFile());
  EXPECT_NE(std::string::npos, registry.find("\"FileId\"=dword:00000001\n")) << registry;
  EXPECT_EQ(std::string::npos, registry.find("FirstTime")) << registry;

  auto second = StartServer(sandbox);
  // Waits on the banner rather than on kInstalled, which this start must not log.
  ASSERT_TRUE(WaitForFileText(sandbox.LogFile(), kBannerEnd, 2));
  second->Signal(SIGTERM);
  EXPECT_EQ(0, second->Wait());
  EXPECT_EQ(1, CountOccurrences(ReadFile(sandbox.LogFile()), kInstalled));
  // The single occurrence must also carry the level prefix "2, ".
  EXPECT_EQ(1, CountOccurrences(ReadFile(sandbox.LogFile()), std::string("2, ") + kInstalled));
  EXPECT_EQ(registry, ReadFile(sandbox.RegistryFile()));
}

TEST(Startup, AFreshInstallationWithFileIdKeepsIt) {
  // The sandbox's default registry already holds "FileId", and it must come through the first
  // start unchanged.
  ServerSandbox sandbox;  // "FileId" 1 and "FirstTime" 1, as the installer writes them
  auto server = StartServer(sandbox);
  ASSERT_TRUE(WaitForFileText(sandbox.LogFile(), kInstalled));
  server->Signal(SIGINT);
  EXPECT_EQ(0, server->Wait());
  std::string registry = ReadFile(sandbox.RegistryFile());
  EXPECT_NE(std::string::npos, registry.find("\"FileId\"=dword:00000001\n")) << registry;
  EXPECT_EQ(std::string::npos, registry.find("FirstTime")) << registry;
}

// Another program listening on the port.
class PortHolder {
 public:
  // Binds the given port on every IPv4 address and listens with a backlog of 1; listening_ stays
  // false when bind fails.
  explicit PortHolder(int port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(static_cast<uint16_t>(port));
    // Thanks to &&, listen runs only after a successful bind.
    listening_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ::listen(fd_, 1) == 0;
  }
  ~PortHolder() { ::close(fd_); }
  bool Listening() const { return listening_; }

 private:
  int fd_;
  bool listening_ = false;
};

// The server must exit with 1 and end standard error with the generic line, after some text of its
// own; the log must begin with the banner, no kInstalled may appear, and "FirstTime" must remain,
// so the first-start work is not done.
TEST(Startup, APortInUseEndsStartUpAfterTheListenersMessage) {
  ServerSandbox sandbox;
  PortHolder holder(sandbox.Port());
  ASSERT_TRUE(holder.Listening());
  auto server = StartServer(sandbox);
  EXPECT_EQ(1, server->Wait());
  std::string err = server->Stderr();
  const std::string last = "Initialisation failed, unable to process parameters.\n";
  ASSERT_GE(err.size(), last.size()) << err;
  EXPECT_EQ(last, err.substr(err.size() - last.size()));
  EXPECT_GT(err.size(), last.size()) << "the listener's own message comes first";
  std::vector<std::string> log = LogEntries(ReadFile(sandbox.LogFile()));
  ASSERT_GE(log.size(), kBanner.size());
  // Compares only the first four entries, the size of kBanner, because what follows the banner is
  // not fixed.
  EXPECT_EQ(kBanner, std::vector<std::string>(log.begin(), log.begin() + 4));
  EXPECT_EQ(0, CountOccurrences(ReadFile(sandbox.LogFile()), kInstalled));
  EXPECT_NE(std::string::npos, ReadFile(sandbox.RegistryFile()).find("FirstTime"));
}

// A hangup sent just before SIGTERM or SIGINT must still end with exit status 0 and nothing
// written to standard error.
TEST(Startup, StopSignalsEndItWithExitAndHangupDoesNot) {
  for (int stop : {SIGTERM, SIGINT}) {
    ServerSandbox sandbox;
    auto server = StartServer(sandbox);
    ASSERT_TRUE(WaitForFileText(sandbox.LogFile(), kInstalled));
    server->Signal(SIGHUP);
    server->Signal(stop);
    EXPECT_EQ(0, server->Wait()) << "signal " << stop;
    EXPECT_EQ("", server->Stderr());
  }
}

// Hangups that keep arriving while the server shuts down (a terminal
// closing, say) must not end it by their default action half-way.
TEST(Startup, HangupsDuringShutdownCannotKillIt) {
  ServerSandbox sandbox;
  auto server = StartServer(sandbox);
  ASSERT_TRUE(WaitForFileText(sandbox.LogFile(), kInstalled));
  server->Signal(SIGTERM);
  // A hangup every 200 microseconds until the process is gone; if one of them took its default
  // action, Wait would not return 0.
  while (server->Running()) {
    server->Signal(SIGHUP);
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  EXPECT_EQ(0, server->Wait());
}

}  // namespace
