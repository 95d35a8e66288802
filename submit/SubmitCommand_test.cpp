/*
 * Checks that ProgressBar rounds the filled part down: at width 8, 1 of 4 fills 2 places and 4 of
 * 4 fills all 8.
 */
#include "submit/SubmitCommand.h"

#include <gtest/gtest.h>

namespace {

TEST(SubmitCommandTest, ProgressBarFillsWithTheFilesDone) {
  EXPECT_EQ(SubmitCommand::ProgressBar(0, 4, 8), "[        ] 0/4");
  EXPECT_EQ(SubmitCommand::ProgressBar(1, 4, 8), "[##      ] 1/4");
  EXPECT_EQ(SubmitCommand::ProgressBar(4, 4, 8), "[########] 4/4");
}

}  // namespace
