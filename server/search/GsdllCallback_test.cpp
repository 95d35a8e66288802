/*
 * Calls the callback directly with each message kind and checks its answer, what reaches standard
 * output and the lines written to the log in a temporary current folder.
 */
#include "server/search/GsdllCallback.h"

#include <gtest/gtest.h>

#include "platform/Interpreter.h"
#include "tests/support/TestSupport.h"

namespace {

// Turns a number into a pointer only so the log can show it as an address; the callback never
// reads through it.
char* Pointer(std::uintptr_t value) { return reinterpret_cast<char*>(value); }

TEST(GsdllCallbackTest, OutputGoesToStandardOutputAndTheLog) {
  testsupport::TempCurrentDir folder;
  // "Error: /undefined" is 17 characters, so the trailing "XXXX" lies outside the count.
  char text[] = "Error: /undefinedXXXX";
  ::testing::internal::CaptureStdout();
  // Only the count bytes are the message: the rest of the buffer is not.
  EXPECT_EQ(gsdll_callback(platform::kInterpreterStdout, text, 17), 17);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Error: /undefined");
  // The ",1, " before the message is the level 1 the callback passes to LogMessage.
  EXPECT_NE(folder.Log().find(",1, gsdll_callback() -  Callback STDOUT Error: /undefined\n"), std::string::npos);

  ::testing::internal::CaptureStdout();
  // A zero count prints nothing and answers 0.
  EXPECT_EQ(gsdll_callback(platform::kInterpreterStdout, text, 0), 0);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

TEST(GsdllCallbackTest, OtherMessagesAreLogged) {
  testsupport::TempCurrentDir folder;
  char buffer[16];
  EXPECT_EQ(gsdll_callback(platform::kInterpreterStdin, buffer, sizeof buffer), 0);
  EXPECT_EQ(gsdll_callback(platform::kInterpreterDevice, Pointer(0x1234), 1), 0);
  EXPECT_EQ(gsdll_callback(platform::kInterpreterDevice, Pointer(0x1234), 0), 0);
  EXPECT_EQ(gsdll_callback(platform::kInterpreterSync, Pointer(0x1234), 0), 0);
  EXPECT_EQ(gsdll_callback(platform::kInterpreterPage, Pointer(0x1234), 0), 0);
  // (600 << 16) | 800 puts 800 in the low 16 bits, read as width, and 600 above them, read as
  // height.
  EXPECT_EQ(gsdll_callback(platform::kInterpreterSize, Pointer(0x1234), (600ul << 16) | 800ul), 0);
  EXPECT_EQ(gsdll_callback(platform::kInterpreterPoll, nullptr, 0), 0);
  // 42 matches no message, so the default branch logs it.
  EXPECT_EQ(gsdll_callback(42, nullptr, 0), 0);

  const std::string log = folder.Log();
  for (const char* line : {",1, gsdll_callback() -  Callback STDIN\n",
                           ",1, gsdll_callback() -  Callback DEVICE 0x1234 open\n",
                           ",1, gsdll_callback() -  Callback DEVICE 0x1234 close\n",
                           ",1, gsdll_callback() -  Callback SYNC 0x1234\n",
                           ",1, gsdll_callback() -  Callback PAGE 0x1234\n",
                           ",1, gsdll_callback() -  Callback SIZE 0x1234 width=800 height=600\n",
                           ",1, gsdll_callback() -  Callback Unknown message 42\n"}) {
    // On failure the whole log is printed beside the missing line.
    EXPECT_NE(log.find(line), std::string::npos) << line << "\nin\n" << log;
  }
  // The poll message leaves no line: seven lines for the eight calls.
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 7);
}

}  // namespace
