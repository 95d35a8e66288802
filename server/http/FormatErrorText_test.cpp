/*
 * Checks both ranges: socket codes by name or by number, and system codes by their text or by the
 * fallback.
 */
#include "server/http/FormatErrorText.h"

#include <gtest/gtest.h>

TEST(FormatErrorTextTest, SocketCodesUseTheirNamesOrTheNumber) {
  struct Case {
    long code;
    const char* text;
  } cases[] = {
      {10054, "WinSock Error: WSACONNRESET"},
      {10048, "WinSock Error: WSAADDRINUSE"},
      {10004, "WinSock Error: WSAINTR"},
      {10101, "WinSock Error: WSADISCON"},
      {10072, "WinSock Error: 10072"},
      {10001, "WinSock Error: 10001"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatErrorText(c.code), c.text) << c.code;
}

TEST(FormatErrorTextTest, CodesUpTo10000AreSystemTexts) {
  // The system's text is kept as it comes, trailing newline included.
  EXPECT_EQ(FormatErrorText(2), "No such file or directory\n");
  // 10000 is looked up among the system's texts; it has none.
  EXPECT_EQ(FormatErrorText(10000), "Error 10000");
  EXPECT_EQ(FormatErrorText(-3), "Error -3");
}
