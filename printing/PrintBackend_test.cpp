/*
 * Runs PrintBackend::Run end to end the way the scheduler calls it. DOCUVELLE_SUBMIT points at a
 * shell script in a temporary folder and DEVICE_URI at a loopback listener. Each test drives the
 * script through its environment variables. It then checks the returned BackendStatus, the
 * captured standard error, and the args, document and started files the script leaves behind.
 */
#include "printing/PrintBackend.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "platform/FileHandle.h"
#include "tests/support/TestSupport.h"

namespace printing {
namespace {

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::ScopedEnv;
using testsupport::TempDir;
using testsupport::WriteFile;

// A stand-in for docuvelle-submit: writes its arguments one per line and
// the document it got (the named file, or standard input for "-"), then
// prints what the test asks and exits with the status it asks.
constexpr const char* kStandIn = R"(#!/bin/sh
dir=$(dirname "$0")
for arg in "$@"; do printf '%s\n' "$arg"; done > "$dir/args"
for last in "$@"; do :; done
if [ "$last" = - ]; then cat > "$dir/document"; else cat "$last" > "$dir/document"; fi
touch "$dir/started"
[ -n "$STAND_IN_WAIT" ] && exec sleep 30
printf "$STAND_IN_OUT"
printf "$STAND_IN_ERR" >&2
exit "${STAND_IN_STATUS:-0}"
)";

// A listening socket on loopback: the archive server as far as the
// backend's reachability check goes.
class Listener {
 public:
  // sin_port stays zero, so bind picks any free loopback port and getsockname reads it back. No
  // connection is ever accepted; the tests only need something listening.
  Listener() : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd_.Get(), reinterpret_cast<sockaddr*>(&address), length);
    ::listen(fd_.Get(), 8);
    ::getsockname(fd_.Get(), reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
  }
  int Port() const { return port_; }

 private:
  platform::FileHandle fd_;
  int port_ = 0;
};

class PrintBackendTest : public ::testing::Test {
 protected:
  // Owner permissions include execute, which the backend needs to run the script as a program.
  void SetUp() override {
    WriteFile(StandIn(), kStandIn);
    fs::permissions(StandIn(), fs::perms::owner_all);
  }

  fs::path StandIn() const { return dir_.Path() / "docuvelle-submit"; }
  std::vector<std::string> SubmitArgs() const {
    std::vector<std::string> lines;
    std::istringstream in(ReadFile(dir_.Path() / "args"));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  std::string DeviceUri() const { return "docuvelle://127.0.0.1:" + std::to_string(server_.Port()); }
  std::string ServerUrl() const { return "http://127.0.0.1:" + std::to_string(server_.Port()); }

  // Runs the backend for a job the way the scheduler does; its messages
  // to the scheduler land in stderr_.
  BackendStatus RunJob(const std::string& title, const std::optional<std::string>& file) {
    // argv[0] is a queue name, not a URI, so the backend must take the URI from DEVICE_URI. The
    // remaining fields are job-id, user, title, copies and options.
    std::vector<std::string> args{"Archive", "17", "alice", title, "1", "job-uuid=urn:uuid:1"};
    if (file) args.push_back(*file);
    ::testing::internal::CaptureStderr();
    const BackendStatus status = PrintBackend::Run(args);
    stderr_ = ::testing::internal::GetCapturedStderr();
    return status;
  }

  // Members are built in declaration order: submit_ needs dir_ for the script path and uri_ needs
  // server_ for its port, so this order must stay.
  TempDir dir_;
  Listener server_;
  ScopedEnv submit_{"DOCUVELLE_SUBMIT", StandIn().string()};
  ScopedEnv uri_{"DEVICE_URI", DeviceUri()};
  std::string stderr_;
};

TEST_F(PrintBackendTest, WithoutArgumentsListsItsScheme) {
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(PrintBackend::Run({"docuvelle"}), BackendStatus::Ok);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "network docuvelle \"Unknown\" \"Docuvelle document archive\"\n");
}

TEST_F(PrintBackendTest, FilesTheSpoolFileWithTheJobTitleAndRelaysTheReply) {
  const fs::path spool = dir_.Path() / "d00017-001";
  WriteFile(spool, "%PDF-1.4 the job");
  // The environment holds a backslash followed by n, which the script's printf turns into a line
  // break, giving two lines of output.
  const ScopedEnv out("STAND_IN_OUT", "Document Id: 4\\nhttp://x/searcher?searchStr=4\\n");
  EXPECT_EQ(RunJob("Quarterly report", spool.string()), BackendStatus::Ok) << stderr_;
  EXPECT_EQ(SubmitArgs(),
            (std::vector<std::string>{"--server", ServerUrl(), "--title", "Quarterly report", spool.string()}));
  // Each output line of the program comes back on standard error prefixed with INFO:, after the
  // backend's own INFO line.
  EXPECT_NE(stderr_.find("\nINFO: Document Id: 4\nINFO: http://x/searcher?searchStr=4\n"), std::string::npos)
      << stderr_;
}

TEST_F(PrintBackendTest, AJobOnStandardInputIsPassedOnAsIs) {
  const fs::path job = dir_.Path() / "filtered.ps";
  WriteFile(job, "%!PS-Adobe-3.0\n(the job) show showpage\n");
  // Standard input is saved, pointed at the job file for the run and then restored. The
  // FileHandle's own descriptor closes at the block's end, while the duplicate on standard input
  // stays open.
  const int savedStdin = ::dup(STDIN_FILENO);
  {
    platform::FileHandle in(::open(job.c_str(), O_RDONLY));
    ::dup2(in.Get(), STDIN_FILENO);
  }
  const BackendStatus status = RunJob("", std::nullopt);
  ::dup2(savedStdin, STDIN_FILENO);
  ::close(savedStdin);
  EXPECT_EQ(status, BackendStatus::Ok) << stderr_;
  // Without a title the program takes the document's own.
  EXPECT_EQ(SubmitArgs(), (std::vector<std::string>{"--server", ServerUrl(), "-"}));
  EXPECT_EQ(ReadFile(dir_.Path() / "document"), ReadFile(job));
}

TEST_F(PrintBackendTest, ARefusedDocumentCancelsTheJobWithTheReason) {
  const fs::path spool = dir_.Path() / "d00017-001";
  WriteFile(spool, "not a document");
  const ScopedEnv err("STAND_IN_ERR", "d00017-001: not a document\\n");
  // With the listener up, a nonzero exit means the document was refused rather than an outage, so
  // the job is cancelled. The program's standard error lines come back prefixed with ERROR:.
  const ScopedEnv code("STAND_IN_STATUS", "1");
  EXPECT_EQ(RunJob("Notes", spool.string()), BackendStatus::Cancel);
  EXPECT_NE(stderr_.find("ERROR: d00017-001: not a document\n"), std::string::npos) << stderr_;
  EXPECT_NE(stderr_.find("ERROR: The archive at " + ServerUrl() + " did not take the document"), std::string::npos);
}

TEST_F(PrintBackendTest, AServerThatDoesNotAnswerKeepsTheJobForLater) {
  // A port with no listener makes the reachability check fail before the program is run.
  const int closedPort = testsupport::FreePort();
  const ScopedEnv uri("DEVICE_URI", "docuvelle://127.0.0.1:" + std::to_string(closedPort));
  EXPECT_EQ(RunJob("Notes", (dir_.Path() / "none").string()), BackendStatus::Retry);
  EXPECT_NE(stderr_.find("ERROR: The archive at http://127.0.0.1:" + std::to_string(closedPort) +
                         " does not answer; the job waits and is tried again."),
            std::string::npos)
      << stderr_;
  // The missing args file shows the program never ran.
  EXPECT_FALSE(fs::exists(dir_.Path() / "args"));
}

struct StopCase {
  const char* name;
  const char* uri;      // nullptr: the test's server
  const char* program;  // nullptr: the stand-in
  const char* message;
};

class PrintBackendStopTest : public PrintBackendTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(PrintBackendStopTest, AQueueThatCannotWorkIsStopped) {
  const StopCase& c = GetParam();
  // Each case swaps in either a bad URI or a missing program, and keeps the fixture's value for
  // the other.
  const ScopedEnv uri("DEVICE_URI", c.uri ? std::optional<std::string>(c.uri) : DeviceUri());
  const ScopedEnv program("DOCUVELLE_SUBMIT", c.program ? std::optional<std::string>(c.program) : StandIn().string());
  EXPECT_EQ(RunJob("Notes", (dir_.Path() / "job").string()), BackendStatus::Stop);
  EXPECT_NE(stderr_.find(c.message), std::string::npos) << stderr_;
}

INSTANTIATE_TEST_SUITE_P(
    Misconfigured, PrintBackendStopTest,
    ::testing::Values(StopCase{"WrongScheme", "ipp://127.0.0.1:631", nullptr,
                               "ERROR: The device URI \"ipp://127.0.0.1:631\" is not of the form docuvelle://host:port."},
                      StopCase{"NoSubmitProgram", nullptr, "/nonexistent/docuvelle-submit",
                               "ERROR: /nonexistent/docuvelle-submit cannot be run: No such file or directory."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PrintBackendTest, ACommandLineThatIsNoJobIsRefused) {
  ::testing::internal::CaptureStderr();
  // Three arguments are neither the listing call nor a job, so only the usage line is written.
  EXPECT_EQ(PrintBackend::Run({"docuvelle", "17", "alice"}), BackendStatus::Failed);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Usage: docuvelle job-id user title copies options [file]\n");
}

TEST_F(PrintBackendTest, ACancelledJobEndsTheProgramToo) {
  const fs::path spool = dir_.Path() / "d00017-001";
  WriteFile(spool, "%PDF-1.4 the job");
  const ScopedEnv wait("STAND_IN_WAIT", "1");
  // The scheduler cancels a job by sending the backend SIGTERM.
  std::thread scheduler([this] {
    // Waits up to 500 times 10 ms, that is 5 s, for the script to touch started, so the signal
    // arrives while the program sleeps rather than before it runs.
    for (int i = 0; i < 500 && !fs::exists(dir_.Path() / "started"); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(::getpid(), SIGTERM);
  });
  const auto start = std::chrono::steady_clock::now();
  const BackendStatus status = RunJob("Notes", spool.string());
  scheduler.join();
  // The cancelled run reports Retry, the status FileJob gives a terminated program.
  EXPECT_EQ(status, BackendStatus::Retry);
  // The script would sleep 30 s, so finishing in under 20 shows the program was ended rather than
  // waited out.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

}  // namespace
}  // namespace printing
