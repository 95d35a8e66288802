/*
 * Checks how ServerMessageBox writes to standard error: line breaks at the end, carriage returns
 * included, are dropped and exactly one is added, so even an empty text gives one line.
 */
#include "platform/MessageBox.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(ServerMessageBox, WritesTheTextToStandardErrorEndingInOneLineBreak) {
  const struct {
    const char* text;
    const char* written;
  } cases[] = {
      {"Initialisation failed.", "Initialisation failed.\n"},
      {"Error opening file\r\n", "Error opening file\n"},
      {"first\nsecond\n\n", "first\nsecond\n"},
      {"", "\n"},
  };
  for (const auto& c : cases) {
    testing::internal::CaptureStderr();
    ServerMessageBox(c.text);
    EXPECT_EQ(c.written, testing::internal::GetCapturedStderr());
  }
}

}  // namespace
}  // namespace platform
