/*
 * Checks conversion of input that needs no interpreter. UTF-8 text comes back as PostScript, filed
 * under its file name and carrying marks that the indexer's own reader reads back. Bytes of no
 * known kind are refused with a message.
 */
#include "submit/DocumentConverter.h"

#include <gtest/gtest.h>

#include "server/indexing/MarkedText.h"

namespace {

// Text needs no interpreter; what is not a document never reaches one.
TEST(DocumentConverterTest, TextIsTypesetAndMarkedAndOtherBytesAreRefused) {
  // The program path names no file, so the text case can pass only if typesetting never starts it.
  DocumentConverter converter("/nonexistent/program");
  std::string failure;
  const std::optional<MarkedDocument> text =
      converter.Convert("Dear (reader)\nsecond line\n", {"", "urgent", "/home/u/letter.txt"}, failure);
  ASSERT_TRUE(text) << failure;
  EXPECT_EQ(text->title, "letter.txt");
  EXPECT_EQ(text->postScript.rfind("%!PS-Adobe-3.0\n", 0), 0u);
  EXPECT_EQ(MarkedText::Title(text->postScript), "letter.txt");
  // The reader returns the marked lines in lower case, with the parentheses of the text kept.
  EXPECT_EQ(MarkedText::TextRuns(text->postScript), (std::vector<std::string>{"dear (reader)", "second line"}));

  // Three bytes including a NUL make KindOf answer Unknown, so Convert returns nothing and fills
  // failure.
  EXPECT_FALSE(converter.Convert(std::string("\0\1\2", 3), {"", "", "x.bin"}, failure));
  EXPECT_EQ(failure, "not a document (neither PDF, PostScript nor UTF-8 text)");
}

TEST(DocumentConverterTest, TheInterpreterFolderIsTheLinkedLibrarysVersion) {
  EXPECT_EQ(DocumentConverter::GhostscriptFolder().rfind("/usr/share/ghostscript/10.", 0), 0u)
      << DocumentConverter::GhostscriptFolder();
}

}  // namespace
