/*
 * Table tests for KindOf and IsUtf8. Each kind is recognised from its bytes, including a PDF
 * header after leading blanks and PostScript after a Ctrl-D. Text is refused when it holds NUL or
 * Latin-1 bytes. The UTF-8 check accepts four- and three-byte characters and refuses overlong,
 * surrogate and truncated sequences.
 */
#include "submit/DocumentKind.h"

#include <gtest/gtest.h>

namespace {

TEST(DocumentKindTest, KindComesFromTheBytes) {
  const struct {
    std::string bytes;
    DocumentKind kind;
  } cases[] = {
      {"%PDF-1.7\n...", DocumentKind::Pdf},
      {std::string(100, ' ') + "%PDF-1.4", DocumentKind::Pdf},
      {"%!PS-Adobe-3.0\n", DocumentKind::PostScript},
      {"\x04%!PS\n", DocumentKind::PostScript},
      {"Dear reader,\ncaf\xC3\xA9\n", DocumentKind::Text},
      {"", DocumentKind::Unknown},
      {std::string("text\0with nul", 13), DocumentKind::Unknown},
      {"\x89PNG\r\n\x1A\n", DocumentKind::Unknown},
      {"caf\xE9", DocumentKind::Unknown},  // Latin-1, not UTF-8
  };
  for (const auto& each : cases) EXPECT_EQ(KindOf(each.bytes), each.kind) << each.bytes;
}

TEST(DocumentKindTest, Utf8RejectsOverlongAndSurrogateForms) {
  EXPECT_TRUE(IsUtf8("\xF0\x9F\x98\x80 \xE2\x82\xAC"));
  EXPECT_FALSE(IsUtf8("\xC0\xAF"));          // overlong "/"
  EXPECT_FALSE(IsUtf8("\xED\xA0\x80"));      // a surrogate
  // E2 promises three bytes but only two follow, so SequenceLength fails on the size check.
  EXPECT_FALSE(IsUtf8("\xE2\x82"));          // cut short
}

}  // namespace
