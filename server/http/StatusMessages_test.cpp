/*
 * Tests how StatusMessages splits appended text into kept lines and pending text, drops the oldest
 * lines past kMaxLines, and clears.
 */
#include "server/http/StatusMessages.h"

#include <gtest/gtest.h>

TEST(StatusMessagesTest, TextWithoutLineBreakStaysPending) {
  StatusMessages status;
  EXPECT_FALSE(status.Append("01/02/03 04:05:06"));
  EXPECT_FALSE(status.Append(" - Connection request:"));
  EXPECT_TRUE(status.Lines().empty());
  // One append ends the pending line, adds a second whole line and leaves part pending.
  EXPECT_TRUE(status.Append(" 127.0.0.1\n  Connection accepted!!!\npart"));
  ASSERT_EQ(status.Lines().size(), 2u);
  EXPECT_EQ(status.Lines()[0], "01/02/03 04:05:06 - Connection request: 127.0.0.1");
  EXPECT_EQ(status.Lines()[1], "  Connection accepted!!!");
  EXPECT_EQ(status.Pending(), "part");
}

TEST(StatusMessagesTest, The101stLinePushesOutTheFirst) {
  StatusMessages status;
  for (int i = 1; i <= 101; ++i) status.Append("line " + std::to_string(i) + "\n");
  ASSERT_EQ(status.Lines().size(), StatusMessages::kMaxLines);
  EXPECT_EQ(status.Lines().front(), "line 2");
  EXPECT_EQ(status.Lines().back(), "line 101");
}

TEST(StatusMessagesTest, ClearKeepsThePendingText) {
  StatusMessages status;
  status.Append("a\nb");
  status.Clear();
  EXPECT_TRUE(status.Lines().empty());
  status.Append("c\n");
  ASSERT_EQ(status.Lines().size(), 1u);
  // The pending b survives Clear and is joined by c to form the next line.
  EXPECT_EQ(status.Lines()[0], "bc");
}
