/*
 * Checks title selection and decoding. Choose takes a non-blank asked title, then the document's
 * own for PDF and PostScript only, then the file name; an empty PDF title also falls through.
 * OfPdf resolves escapes and octal Latin-1, decodes UTF-16BE hex and takes the last of several
 * entries. OfPostScript reads only comments that start a line.
 */
#include "submit/DocumentTitle.h"

#include <gtest/gtest.h>

namespace {

TEST(DocumentTitleTest, TheAskedTitleElseTheDocumentsOwnElseTheFileName) {
  const std::string pdf = "%PDF-1.4\n1 0 obj << /Title (Annual report) /Author (x) >> endobj\n";
  const std::string postScript = "%!PS-Adobe-3.0\n%%Title: (Meeting notes)\n%%EndComments\nshowpage\n";
  const struct {
    std::string asked;
    DocumentKind kind;
    std::string bytes;
    std::string title;
  } cases[] = {
      {"Chosen", DocumentKind::Pdf, pdf, "Chosen"},
      {"", DocumentKind::Pdf, pdf, "Annual report"},
      {"", DocumentKind::PostScript, postScript, "Meeting notes"},
      {"  ", DocumentKind::PostScript, "%!PS\nshowpage\n", "letter.ps"},
      {"", DocumentKind::Text, "%%Title: not read from text\n", "letter.ps"},
      {"", DocumentKind::Pdf, "%PDF-1.4\n<< /Title () >>", "letter.ps"},
  };
  for (const auto& each : cases) {
    EXPECT_EQ(DocumentTitle::Choose(each.asked, each.kind, each.bytes, "/home/u/letter.ps"), each.title) << each.bytes;
  }
}

TEST(DocumentTitleTest, PdfTitlesInEveryEncodingComeBackAsUtf8) {
  const struct {
    std::string pdf;
    std::string title;
  } cases[] = {
      {"<< /Title (Plain) >>", "Plain"},
      {"<< /Title(Escaped \\(1\\) \\\\ and\\nbreak) >>", "Escaped (1) \\ and break"},
      {"<< /Title (Caf\\351) >>", "Caf\xC3\xA9"},
      {"<< /Title <FEFF00480069> >>", "Hi"},
      {"<< /Title <FEFF20AC> >>", "\xE2\x82\xAC"},
      {"<< /Title (old) >>\n<< /Title (new) >>", "new"},
      {"<< /Type /Page >>", ""},
  };
  for (const auto& each : cases) EXPECT_EQ(DocumentTitle::OfPdf(each.pdf), each.title) << each.pdf;
}

TEST(DocumentTitleTest, PostScriptTitlesComeFromTheHeaderComment) {
  // The trailing blanks and the CR LF are trimmed away.
  EXPECT_EQ(DocumentTitle::OfPostScript("%!PS\n%%Title: Bare title  \r\n"), "Bare title");
  EXPECT_EQ(DocumentTitle::OfPostScript("%!PS\n%%Title: (In \\(parens\\))\n"), "In (parens)");
  // The comment does not start a line, so there is no title.
  EXPECT_EQ(DocumentTitle::OfPostScript("%!PS\n(%%Title: inside a string) pop\n"), "");
}

TEST(DocumentTitleTest, OneLineTurnsControlCharactersIntoBlanks) {
  // Tab, CR, LF and ESC each become one blank; the CR LF between a and b leaves two, and the ends
  // are trimmed.
  EXPECT_EQ(DocumentTitle::OneLine("\t a\r\nb\x1B "), "a  b");
  EXPECT_EQ(DocumentTitle::OneLine("\r\n"), "");
}

}  // namespace
