// One server thread for everybody: a client that stops reading, clients
// that drop their connections half-way, and clients that send far too much
// must not take the server from the others, nor its memory.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <sstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace testsupport;
using namespace std::chrono_literals;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif

// The server's peak resident memory, in bytes, from /proc.
long long PeakMemory(int pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stoll(line.substr(6)) * 1024;
  }
  return -1;
}

class ResponsivenessE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFile(sandbox_.WebFolder() / "a.txt", "abc");
    // Sanitizer builds keep freed memory aside; this test is about what the
    // server holds, not about that.
    server_ = std::make_unique<Process>(ServerProgram(), std::vector<std::string>{"-port", std::to_string(sandbox_.Port())},
                                        sandbox_.Root(), WithAsanQuarantineOff(sandbox_.Env()));
    ASSERT_TRUE(WaitForPort(sandbox_.Port()));
  }
  void TearDown() override {
    server_->Signal(SIGTERM);
    EXPECT_EQ(server_->Wait(), 0);
  }
  static std::map<std::string, std::string> WithAsanQuarantineOff(std::map<std::string, std::string> env) {
    env["ASAN_OPTIONS"] = "quarantine_size_mb=1";
    return env;
  }
  // Another client's request for a small file is answered in time.
  bool OthersAreServed() {
    const std::string reply = RawHttp(sandbox_.Port(), "GET /a.txt HTTP/1.0\r\n\r\n", 5s);
    return reply.rfind("HTTP/1.0 200", 0) == 0 && reply.size() >= 3 && reply.substr(reply.size() - 3) == "abc";
  }

  ServerSandbox sandbox_;
  std::unique_ptr<Process> server_;
};

TEST_F(ResponsivenessE2e, AClientThatStopsReadingHoldsOnlyItsOwnConnection) {
  {
    std::ofstream big(sandbox_.WebFolder() / "big.bin", std::ios::binary);
    const std::string block(1 << 20, 'b');
    for (int i = 0; i < 50; ++i) big << block;
  }
  RawConnection stalled(sandbox_.Port());
  ASSERT_TRUE(stalled.Send("GET /big.bin HTTP/1.0\r\n\r\n"));
  std::this_thread::sleep_for(300ms);  // its socket buffers are full by now
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(OthersAreServed()) << i;
  // The stalled client still gets the whole file once it reads.
  const std::string reply = stalled.ReadToEnd(60s);
  EXPECT_EQ(reply.size() - reply.find("\r\n\r\n") - 4, 50u << 20);
}

TEST_F(ResponsivenessE2e, ConnectionsDroppedHalfWayGiveTheirSlotsBack) {
  for (int round = 0; round < 2; ++round) {
    std::vector<std::unique_ptr<RawConnection>> dropped;
    for (int i = 0; i < 100; ++i) {
      dropped.push_back(std::make_unique<RawConnection>(sandbox_.Port()));
      dropped.back()->Send("GET /a.t");
    }
    std::this_thread::sleep_for(200ms);
    dropped.clear();
    std::this_thread::sleep_for(200ms);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(OthersAreServed()) << round << " " << i;
  }
}

TEST_F(ResponsivenessE2e, HugeTargetsAndAbandonedUploadsStayWithinTheMemoryLimits) {
  const long long before = PeakMemory(server_->Pid());
  {
    RawConnection query(sandbox_.Port());
    query.Send("GET /x?" + std::string(16 << 20, '&') + " HTTP/1.0\r\n\r\n");
    EXPECT_EQ(query.ReadToEnd(10s).rfind("HTTP/1.0 400", 0), 0u);
  }
  {
    const std::string chunk(1 << 20, 'p');
    std::vector<std::unique_ptr<RawConnection>> uploads;
    for (int i = 0; i < 20; ++i) {
      uploads.push_back(std::make_unique<RawConnection>(sandbox_.Port()));
      uploads.back()->Send("POST /indexer?title=t HTTP/1.0\r\nContent-length: 62914560\r\n\r\n");
    }
    for (int megabyte = 0; megabyte < 59; ++megabyte) {
      for (auto& upload : uploads) upload->Send(chunk);
    }
    EXPECT_TRUE(OthersAreServed());
  }  // abandoned before the last megabyte
  std::this_thread::sleep_for(500ms);
  EXPECT_TRUE(OthersAreServed());
  // What all connections may hold together, plus the server's own memory
  // (and, in an address-sanitizer build, the shadow memory that maps every
  // eight bytes the buffers touched to one byte of its own).
  const long long buffered = 256LL << 20;
  const long long limit = buffered + before + (64LL << 20) + (kAddressSanitizer ? buffered / 8 : 0);
  EXPECT_LT(PeakMemory(server_->Pid()), limit) << "before: " << before;
}

// The processor time the process has used, in clock ticks, from /proc.
long long CpuTicks(int pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  long long utime = 0, stime = 0;
  for (int i = 3; fields >> field; ++i) {
    if (i == 14) utime = std::stoll(field);
    if (i == 15) stime = std::stoll(field);
  }
  return utime + stime;
}

// A server out of descriptors leaves the pending connections queued and
// rests instead of trying to accept them in a tight loop; once descriptors
// are free again it serves as before.
TEST(ResponsivenessLimitsE2e, OutOfDescriptorsTheServerRestsAndRecovers) {
  ServerSandbox sandbox;
  WriteFile(sandbox.WebFolder() / "a.txt", "abc");
  rlimit original{};
  ::getrlimit(RLIMIT_NOFILE, &original);
  const rlimit small{48, original.rlim_max};
  ::setrlimit(RLIMIT_NOFILE, &small);  // inherited by the server only
  auto server = sandbox.StartServer();
  ::setrlimit(RLIMIT_NOFILE, &original);
  ASSERT_TRUE(server->Running()) << server->Stderr();
  // One request first: the undefined-behaviour sanitizer's check of a
  // virtual call probes memory through a pipe the first time it meets a
  // type, and would report a false error when that probe finds no free
  // descriptor.
  EXPECT_EQ(RawHttp(sandbox.Port(), "GET /a.txt HTTP/1.0\r\n\r\n", 10s).rfind("HTTP/1.0 200", 0), 0u);

  std::vector<std::unique_ptr<RawConnection>> held;
  for (int i = 0; i < 60; ++i) held.push_back(std::make_unique<RawConnection>(sandbox.Port()));
  std::this_thread::sleep_for(300ms);
  const long long before = CpuTicks(server->Pid());
  std::this_thread::sleep_for(1s);
  EXPECT_LT(CpuTicks(server->Pid()) - before, sysconf(_SC_CLK_TCK) / 2) << "the server spins";

  held.clear();
  std::this_thread::sleep_for(300ms);
  const std::string reply = RawHttp(sandbox.Port(), "GET /a.txt HTTP/1.0\r\n\r\n", 10s);
  EXPECT_EQ(reply.rfind("HTTP/1.0 200", 0), 0u) << reply;
  server->Signal(SIGTERM);
  EXPECT_EQ(server->Wait(), 0) << server->Stderr();
}

// Hostile documents run in child processes under limits: two documents
// that loop for ever are viewed at once; others are served meanwhile, a
// third view finds both conversion slots busy, and each looping view ends
// as a failed conversion at the time limit. A document whose pages pass
// the output-size limit fails the same way.
TEST_F(ResponsivenessE2e, HostileDocumentsAreViewedInLimitedChildProcesses) {
  WriteFile(sandbox_.DataFolder() / "1.ps", "%!PS\n{ } loop\n");
  WriteFile(sandbox_.DataFolder() / "2.ps", "%!PS\n{ 1 pop } loop\n");
  WriteFile(sandbox_.DataFolder() / "3.ps", "%!PS\n/Times-Roman findfont 20 scalefont setfont 72 720 moveto (ok) show showpage\n");
  WriteFile(sandbox_.DataFolder() / "4.ps",
            "%!PS\n<< /PageSize [7200 7200] >> setpagedevice\n"
            "0 0 moveto 7200 7200 lineto stroke showpage 0 0 moveto 10 10 lineto stroke showpage\n");

  const auto started = std::chrono::steady_clock::now();
  RawConnection looping(sandbox_.Port());
  looping.Send("GET /searcher_1.pdfwrite HTTP/1.0\r\n\r\n");
  RawConnection alsoLooping(sandbox_.Port());
  alsoLooping.Send("GET /searcher_2.tiffg4 HTTP/1.0\r\n\r\n");
  std::this_thread::sleep_for(500ms);

  for (int i = 0; i < 3; ++i) EXPECT_TRUE(OthersAreServed());
  const std::string busy = RawHttp(sandbox_.Port(), "GET /searcher_3.pdfwrite HTTP/1.0\r\n\r\n", 10s);
  EXPECT_EQ(busy.rfind("HTTP/1.0 503", 0), 0u) << busy.substr(0, 200);

  EXPECT_EQ(looping.ReadToEnd(70s).rfind("HTTP/1.0 400", 0), 0u);
  EXPECT_EQ(alsoLooping.ReadToEnd(10s).rfind("HTTP/1.0 400", 0), 0u);
  EXPECT_LT(std::chrono::steady_clock::now() - started, 68s);

  const std::string oversized = RawHttp(sandbox_.Port(), "GET /searcher_4.tiff24nc HTTP/1.0\r\n\r\n", 70s);
  EXPECT_EQ(oversized.rfind("HTTP/1.0 400", 0), 0u) << oversized.substr(0, 200);

  // With the slots free again an ordinary view works, and no conversion
  // left a file behind.
  const std::string view = RawHttp(sandbox_.Port(), "GET /searcher_3.pdfwrite HTTP/1.0\r\n\r\n", 30s);
  EXPECT_NE(view.find("%PDF-"), std::string::npos) << view.substr(0, 200);
  EXPECT_EQ(std::distance(fs::directory_iterator(sandbox_.DataFolder()), fs::directory_iterator()), 6)
      << "the four documents and the two stores";
  const std::string log = ReadFile(sandbox_.LogFile());
  EXPECT_EQ(CountOccurrences(log, "ChildConversions - conversion of "), 3) << log;
}

}  // namespace
