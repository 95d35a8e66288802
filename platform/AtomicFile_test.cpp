/*
 * Tests AtomicFile across processes. Two forked children each append sixty numbered lines through
 * Modify while the parent keeps reading. A second test checks that a read-only temporary left
 * beside the file does not block the next write. AppendLine is the shared change, and Lines turns
 * the content into a set so the checks ignore line order.
 */
#include "platform/AtomicFile.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>

#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

// Adds one line to the file; the change sees what the writers before it
// wrote.
int AppendLine(const platform::AtomicFile& file, const std::string& line) {
  return file.Modify([&line](std::string& bytes, bool* changed) {
    // Appending to the bytes read under the lock makes both writers' lines accumulate instead of
    // overwriting each other.
    bytes += line + "\n";
    *changed = true;
    return 0;
  });
}

std::set<std::string> Lines(const std::string& text) {
  std::set<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.insert(line);
  return lines;
}

TEST(AtomicFileTest, WritersInTwoProcessesLoseNoChangeAndReadersSeeOnlyWholeFiles) {
  TempDir dir;
  const platform::AtomicFile file((dir.Path() / "list").string());
  constexpr int kLinesEach = 60;
  pid_t writers[2];
  for (int w = 0; w < 2; ++w) {
    writers[w] = ::fork();
    if (writers[w] == 0) {
      for (int i = 0; i < kLinesEach; ++i) {
        // The parent waits with a null status, so such a failure shows only as lines missing from
        // the final set.
        if (AppendLine(file, std::to_string(w) + "-" + std::to_string(i)) != 0) ::_exit(1);
      }
      ::_exit(0);
    }
  }
  // Meanwhile every read holds complete lines only.
  for (int running = 2; running > 0;) {
    std::string bytes;
    ASSERT_EQ(file.Read(&bytes), 0);
    EXPECT_TRUE(bytes.empty() || bytes.back() == '\n') << bytes.size();
    // waitpid with WNOHANG returns 0 while a child is still running, so reads continue until both
    // children have exited.
    running = 0;
    for (pid_t writer : writers) running += ::waitpid(writer, nullptr, WNOHANG) == 0 ? 1 : 0;
  }
  for (pid_t writer : writers) ::waitpid(writer, nullptr, 0);

  std::string bytes;
  ASSERT_EQ(file.Read(&bytes), 0);
  std::set<std::string> expected;
  for (int w = 0; w < 2; ++w) {
    for (int i = 0; i < kLinesEach; ++i) expected.insert(std::to_string(w) + "-" + std::to_string(i));
  }
  // Comparing sets requires each of the 120 lines and no other, in any order.
  EXPECT_EQ(Lines(bytes), expected);
}

TEST(AtomicFileTest, ATemporaryLeftByAWriterThatDiedDoesNotStopTheNextWrite) {
  TempDir dir;
  const fs::path path = dir.Path() / "list";
  WriteFile(path, "old\n");
  // A writer killed halfway leaves its temporary, which nobody may write.
  const fs::path leftover = path.string() + ".new-Ab12Cd";
  WriteFile(leftover, "ol");
  fs::permissions(leftover, fs::perms::owner_read);

  ASSERT_EQ(AppendLine(platform::AtomicFile(path.string()), "new"), 0);
  EXPECT_EQ(ReadFile(path), "old\nnew\n");
  EXPECT_FALSE(fs::exists(leftover));
  EXPECT_TRUE(fs::exists(platform::AtomicFile::LockPath(path.string())));
}

}  // namespace
