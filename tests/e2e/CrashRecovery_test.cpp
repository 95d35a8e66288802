// The server killed with SIGKILL at random moments of intake bursts and of
// indexing, and restarted each time: no restart may refuse to start or to
// take documents, and in the end every document answered with 200 is
// stored byte for byte and recorded exactly once under a unique id.
//
// DOCUVELLE_CRASH_ROUNDS sets the number of rounds (30 by default);
// bench/crash_rounds runs it for many more and prints the summary line.
#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/ArchiveCheck.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace testsupport;
using namespace std::chrono_literals;

int Rounds() {
  const char* text = std::getenv("DOCUVELLE_CRASH_ROUNDS");
  return text != nullptr && std::atoi(text) > 0 ? std::atoi(text) : 30;
}

class CrashRecoveryE2e : public ::testing::Test {
 protected:
  // Submits up to `count` documents, one after another with a short pause,
  // until stopped; keeps those answered with 200.
  void SubmitBurst(int count, const std::atomic<bool>& stop) {
    for (int i = 0; i < count && !stop; ++i) {
      if (i > 0) std::this_thread::sleep_for(10ms);
      MarkedDocument document;
      int serial;
      {
        std::lock_guard<std::mutex> guard(lock_);
        serial = nextSerial_++;
        document = MakeMarkedDocument(random_, serial, 60);
      }
      std::optional<int> id = SubmitDocument(sandbox_.Port(), "Doc" + std::to_string(serial), document.body);
      if (!id) continue;
      std::lock_guard<std::mutex> guard(lock_);
      if (!accepted_.emplace(*id, document).second) duplicateIds_.push_back(*id);
    }
  }

  ServerSandbox sandbox_;
  std::mt19937 random_{20261215};
  std::mutex lock_;
  int nextSerial_ = 0;
  std::map<int, MarkedDocument> accepted_;
  std::vector<int> duplicateIds_;
};

TEST_F(CrashRecoveryE2e, KillsDuringIntakeAndIndexingLoseNothing) {
  const int rounds = Rounds();
  std::uniform_int_distribution<int> killAfterMs(0, 400);
  std::bernoulli_distribution duringIntake(0.6);
  std::mt19937 schedule(7);  // the client thread draws from random_
  int refusedAfterRestart = 0;

  for (int round = 0; round < rounds; ++round) {
    auto server = sandbox_.StartServer();
    ASSERT_TRUE(server->Running()) << "round " << round << ": " << server->Stderr() << ReadFile(sandbox_.LogFile());
    // The first document after a restart must be taken.
    const std::size_t before = accepted_.size();
    std::atomic<bool> stop{false};
    SubmitBurst(1, stop);
    if (accepted_.size() == before) ++refusedAfterRestart;

    std::vector<std::thread> clients;
    if (duringIntake(schedule)) {
      // Two clients at once, so that the kill often falls inside intake.
      for (int i = 0; i < 2; ++i) clients.emplace_back([this, &stop] { SubmitBurst(40, stop); });
    } else {
      SubmitBurst(4, stop);  // then killed while the indexer works on them
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(killAfterMs(schedule)));
    server->Signal(SIGKILL);
    server->Wait();
    stop = true;
    for (std::thread& client : clients) client.join();
  }

  auto server = sandbox_.StartServer();
  ASSERT_TRUE(server->Running()) << server->Stderr();
  const auto deadline = std::chrono::steady_clock::now() + 120s;
  while (!FilesEndingWith(sandbox_.DataFolder(), ".q").empty() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(50ms);
  }
  server->Signal(SIGTERM);
  ASSERT_EQ(server->Wait(), 0);

  EXPECT_EQ(refusedAfterRestart, 0);
  EXPECT_TRUE(duplicateIds_.empty());
  for (const std::string& fault : CheckArchive(sandbox_.DataFolder(), accepted_)) ADD_FAILURE() << fault;
  const std::string registry = ReadFile(sandbox_.RegistryFile());
  EXPECT_EQ(registry.rfind("Windows Registry Editor Version 5.00\n", 0), 0u) << registry;
  EXPECT_NE(registry.find("\"FileId\"=dword:"), std::string::npos) << registry;

  const std::string log = ReadFile(sandbox_.LogFile());
  EXPECT_EQ(CountOccurrences(log, "Initialisation failed"), 0) << log;
  std::cout << "crash rounds: " << rounds << ", documents accepted: " << accepted_.size()
            << ", store recoveries: " << CountOccurrences(log, "needed recovery")
            << ", id corrections: " << CountOccurrences(log, "ArchiveRecovery::Run() - the next document id")
            << ", documents queued again: " << CountOccurrences(log, "queued to have their words recorded")
            << ", leftovers removed: " << CountOccurrences(log, "never completed") + CountOccurrences(log, "never stored")
            << ", refused after restart: " << refusedAfterRestart << std::endl;
}

TEST_F(CrashRecoveryE2e, DamagedStoresAreRecoveredAtStartUpAndNothingIsLost) {
  auto server = sandbox_.StartServer();
  ASSERT_TRUE(server->Running()) << server->Stderr();
  std::atomic<bool> stop{false};
  SubmitBurst(40, stop);
  ASSERT_EQ(accepted_.size(), 40u) << ReadFile(sandbox_.LogFile());
  while (!FilesEndingWith(sandbox_.DataFolder(), ".q").empty()) std::this_thread::sleep_for(50ms);
  server->Signal(SIGTERM);
  ASSERT_EQ(server->Wait(), 0);

  for (const char* store : {"words.gdbm", "docTitles.gdbm"}) {
    ASSERT_TRUE(DamageGdbmFile(sandbox_.DataFolder() / store)) << store;
  }
  server = sandbox_.StartServer();
  ASSERT_TRUE(server->Running()) << server->Stderr() << ReadFile(sandbox_.LogFile());
  const std::string log = ReadFile(sandbox_.LogFile());
  for (const char* store : {"words.gdbm", "docTitles.gdbm"}) {
    const std::string line = "/" + std::string(store) + " needed recovery";
    EXPECT_EQ(CountOccurrences(log, line), 1) << log;
    EXPECT_TRUE(fs::exists(sandbox_.DataFolder() / (std::string(store) + ".~1~"))) << store;
  }
  // Records that were lost with the damaged blocks are recorded again.
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  while (!FilesEndingWith(sandbox_.DataFolder(), ".q").empty() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(50ms);
  }
  SubmitBurst(1, stop);
  server->Signal(SIGTERM);
  ASSERT_EQ(server->Wait(), 0);
  EXPECT_EQ(accepted_.size(), 41u);
  const std::vector<std::string> faults = CheckArchive(sandbox_.DataFolder(), accepted_);
  EXPECT_TRUE(faults.empty()) << faults.size() << " faults, the first: " << faults.front() << "\n" << ReadFile(sandbox_.LogFile());
  for (const auto& [id, document] : accepted_) EXPECT_TRUE(HasTitleRecord(sandbox_.DataFolder(), id)) << id;
}

}  // namespace
