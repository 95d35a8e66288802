/*
 * Checks that forms are cut at their markers and rebuilt around a header and a list, that values
 * written by a fill stay plain text, and that only the first piece holding a field's name is
 * filled.
 */
#include "server/search/FormTemplate.h"

#include <gtest/gtest.h>

namespace {

struct FillCase {
  const char* form;  // null: no template
  const char* expected;
};

class FillFormMarkersTest : public ::testing::TestWithParam<FillCase> {};

TEST_P(FillFormMarkersTest, PutsHeaderAndListInTheMarkersPlaces) {
  const FillCase& c = GetParam();
  // The string exists only so its address can be passed; a null case passes nullptr, which makes
  // FillFormMarkers use the built-in page.
  const std::string form = c.form == nullptr ? "" : c.form;
  EXPECT_EQ(FillFormMarkers(c.form == nullptr ? nullptr : &form, "[H]", "[L]"), c.expected);
}

// In the third case the first "%%header" makes the cut: the "%%results" before it and the
// "%%header" after the real "%%results" both come out as text.
INSTANTIATE_TEST_SUITE_P(
    Cases, FillFormMarkersTest,
    ::testing::Values(
        FillCase{"a%%headerb%%resultsc", "a[H]b[L]c"},
        // No "%%results": the list follows everything after "%%header".
        FillCase{"a%%headerb", "a[H]b[L]"},
        // "%%results" counts only after "%%header"; only the first of each.
        FillCase{"%%resultsa%%headerb%%resultsc%%header", "%%resultsa[H]b[L]c%%header"},
        // Markers are exact and case-sensitive.
        FillCase{"a%%HEADERb", "<HTML><TITLE>Search Results</TITLE>\r\n<H1>Search Results</H1>[H][L]<P>\r\n</HTML>"},
        FillCase{nullptr, "<HTML><TITLE>Search Results</TITLE>\r\n<H1>Search Results</H1>[H][L]<P>\r\n</HTML>"}));

// A filler that writes the value raw after the text, markers included.
std::string AppendValue(const std::string& text, const char*, const char* value) { return text + value; }

TEST(FormTemplateTest, WhatAFillWritesIsNeverTakenForAMarker) {
  const std::string form = "<i name=\"x\">%%header<b>%%results<u>";
  std::optional<FormTemplate> pieces = FormTemplate::Split(&form);
  ASSERT_TRUE(pieces);
  // The value holds both markers, yet Page leaves them as text and puts [H] and [L] only where the
  // markers were cut.
  pieces->Fill(&AppendValue, "x", "%%results%%header");
  EXPECT_EQ(pieces->Page("[H]", "[L]"), "<i name=\"x\">%%results%%header[H]<b>[L]<u>");
}

TEST(FormTemplateTest, FillsTheFirstPieceHoldingTheName) {
  const std::string form = "<p>%%header<i name=\"x\">%%results<i name=\"x\">";
  std::optional<FormTemplate> pieces = FormTemplate::Split(&form);
  ASSERT_TRUE(pieces);
  // Only beforeResults_, "<i name=\"x\">", is appended to; the later piece with the same name is
  // untouched, and the unknown and null names change nothing.
  pieces->Fill(&AppendValue, "x", "!");
  pieces->Fill(&AppendValue, "nosuch", "?");
  pieces->Fill(&AppendValue, nullptr, "?");
  EXPECT_EQ(pieces->Page("[H]", "[L]"), "<p>[H]<i name=\"x\">![L]<i name=\"x\">");
}

TEST(FormTemplateTest, NoPiecesWithoutAHeaderMarker) {
  const std::string form = "<i name=\"x\">%%results";
  // A "%%results" without a "%%header" before it gives no pieces at all.
  EXPECT_FALSE(FormTemplate::Split(&form));
  EXPECT_FALSE(FormTemplate::Split(nullptr));
}

}  // namespace
