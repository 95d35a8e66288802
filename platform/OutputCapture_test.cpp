/*
 * Runs /bin/sh to check that both streams arrive whole, each is ended once, and the exit status
 * comes back, and that a missing program is reported through startError instead of an exit.
 */
#include "platform/OutputCapture.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

// Collects one stream: its bytes and how often it was ended.
struct Collected {
  std::string bytes;
  int ends = 0;
  platform::OutputStream Stream() {
    return {[this](std::string_view more) { bytes.append(more); }, [this] { ++ends; }};
  }
};

TEST(OutputCaptureTest, BothStreamsAndTheExitStatusArrive) {
  Collected output, errors;
  const platform::CapturedRun run = platform::RunCapturingOutput(
      "/bin/sh", {"sh", "-c", "printf 'first\\nsecond'; echo trouble >&2; exit 3"}, output.Stream(), errors.Stream());
  EXPECT_EQ(run.startError, 0);
  EXPECT_TRUE(run.exited);
  EXPECT_EQ(run.exitStatus, 3);
  EXPECT_FALSE(run.terminated);
  EXPECT_EQ(output.bytes, "first\nsecond");
  EXPECT_EQ(errors.bytes, "trouble\n");
  EXPECT_EQ(output.ends, 1);
  EXPECT_EQ(errors.ends, 1);
}

TEST(OutputCaptureTest, AProgramThatIsNotThereCannotStart) {
  Collected output, errors;
  const platform::CapturedRun run =
      platform::RunCapturingOutput("/nonexistent/program", {"program"}, output.Stream(), errors.Stream());
  // The program is not looked up on the PATH, so a missing file gives ENOENT and no exit.
  EXPECT_EQ(run.startError, ENOENT);
  EXPECT_FALSE(run.exited);
}

}  // namespace
