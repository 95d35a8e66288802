/*
 * Runs ViewTarget::Split over a table of targets, including cases with extra pieces, doubled
 * separators and query text, and cases with too few pieces, which must give no target.
 */
#include "server/search/ViewTarget.h"

#include <gtest/gtest.h>

namespace {

// A null idText marks a case that must not split; imageType is then unused.
struct SplitCase {
  const char* target;
  const char* idText;  // null: no view target
  const char* imageType;
};

class ViewTargetTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(ViewTargetTest, SplitsAtUnderscoresAndDots) {
  const SplitCase& c = GetParam();
  const std::optional<ViewTarget> target = ViewTarget::Split(c.target);
  if (c.idText == nullptr) {
    EXPECT_FALSE(target.has_value());
    return;
  }
  ASSERT_TRUE(target.has_value());
  EXPECT_EQ(target->idText, c.idText);
  EXPECT_EQ(target->imageType, c.imageType);
}

// "/searcher_12." yields only two non-empty pieces, and "" yields none, so both give no target.
INSTANTIATE_TEST_SUITE_P(Cases, ViewTargetTest,
                         ::testing::Values(SplitCase{"/searcher_12.tiffg4", "12", "tiffg4"},
                                           SplitCase{"/searcher_12.ps.extra_more", "12", "ps"},
                                           // Empty pieces are skipped.
                                           SplitCase{"/searcher__12..pdfwrite", "12", "pdfwrite"},
                                           // A query part stays in its piece.
                                           SplitCase{"/searcher_12.pdfwrite?x=1", "12", "pdfwrite?x=1"},
                                           SplitCase{"/searcher_12?a.b", "12?a", "b"},
                                           SplitCase{"/searcher_12", nullptr, nullptr},
                                           SplitCase{"/searcher_12.", nullptr, nullptr},
                                           SplitCase{"", nullptr, nullptr}));

}  // namespace
