/*
 * Typesets UTF-8 text as PostScript. Latin1 narrows the text to one byte per character. Pages
 * splits it into lines of at most 90 columns and pages of at most 66 lines. Typeset writes the
 * prolog, then each page as escaped string literals, each shown by the L procedure, which moves 12
 * points down per line.
 */
#include "submit/TextTypesetter.h"

#include <cstdio>
#include <vector>

namespace {

// Courier 9 on 12 points from 50 points left and 800 points up: 90
// columns and 66 lines fit an A4 page.
const char kProlog[] =
    "%!PS-Adobe-3.0\n"
    "%%Creator: docuvelle-submit\n"
    "%%DocumentMedia: a4 595 842 0 () ()\n"
    "%%EndComments\n"
    "/DvFont /Courier findfont dup length dict begin\n"
    "  { 1 index /FID ne { def } { pop pop } ifelse } forall\n"
    "  /Encoding ISOLatin1Encoding def currentdict end definefont pop\n"
    "/DvPage { /DvFont findfont 9 scalefont setfont /DvY 800 def } def\n"
    "/L { 50 DvY moveto show /DvY DvY 12 sub def } def\n";

// One page's worth of lines at most; a form feed ends a page early.
std::vector<std::vector<std::string>> Pages(const std::string& latin1) {
  // Starts with one empty page so endLine always has a page to add to.
  std::vector<std::vector<std::string>> pages(1);
  std::string line;
  std::size_t column = 0;
  auto endLine = [&] {
    // A full page opens the next one before the line is added, so the 67th line starts page 2.
    if (pages.back().size() >= TextTypesetter::kLinesPerPage) pages.emplace_back();
    pages.back().push_back(line);
    line.clear();
    column = 0;
  };
  for (std::size_t i = 0; i < latin1.size(); ++i) {
    const char c = latin1[i];
    // A CR right before LF is dropped, so CR LF ends one line, not two.
    if (c == '\r' && i + 1 < latin1.size() && latin1[i + 1] == '\n') continue;
    if (c == '\n' || c == '\r') {
      endLine();
    } else if (c == '\f') {
      // A form feed ends any pending line and then opens a new page.
      if (!line.empty()) endLine();
      pages.emplace_back();
    } else if (c == '\t') {
      // A tab pads to the next multiple of 8, at least one blank and never past column 90: from
      // column 3 it adds 5.
      do {
        line += ' ';
        ++column;
      } while (column % TextTypesetter::kTabWidth != 0 && column < TextTypesetter::kColumns);
    } else {
      line += c;
      ++column;
    }
    // At 90 columns the line wraps, and the next character starts a new line.
    if (column >= TextTypesetter::kColumns) endLine();
  }
  if (!line.empty()) endLine();
  return pages;
}

}  // namespace

std::string TextTypesetter::Latin1(std::string_view utf8Text) {
  std::string latin1;
  for (std::size_t i = 0; i < utf8Text.size();) {
    const auto lead = static_cast<unsigned char>(utf8Text[i]);
    // The length comes from the lead byte; 0x7F >> length keeps its payload bits, for example 0x1F
    // for two bytes.
    std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    unsigned long code = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length && i + k < utf8Text.size(); ++k) {
      code = (code << 6) | (static_cast<unsigned char>(utf8Text[i + k]) & 0x3F);
    }
    // é (C3 A9) gives 0xE9 and is kept; € (E2 82 AC) gives 0x20AC and becomes "?".
    latin1 += code <= 0xFF ? static_cast<char>(code) : '?';
    i += length;
  }
  return latin1;
}

std::string TextTypesetter::StringLiteral(std::string_view latin1) {
  std::string literal = "(";
  for (char c : latin1) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '(' || c == ')' || c == '\\') {
      literal += '\\';
      literal += c;
    } else if (byte < 0x20 || byte >= 0x7F) {
      // Holds a backslash, three digits and the terminating NUL.
      char octal[5];
      // For example, 0xE9 is written as "\351".
      std::snprintf(octal, sizeof octal, "\\%03o", byte);
      literal += octal;
    } else {
      literal += c;
    }
  }
  literal += ')';
  return literal;
}

std::string TextTypesetter::Typeset(std::string_view utf8Text) {
  const std::vector<std::vector<std::string>> pages = Pages(Latin1(utf8Text));
  std::string program = kProlog;
  // "%%Pages:" needs the count, so all pages are built before any page is written.
  program += "%%Pages: " + std::to_string(pages.size()) + "\n%%EndProlog\n";
  for (std::size_t page = 0; page < pages.size(); ++page) {
    const std::string number = std::to_string(page + 1);
    // The page label and ordinal are both the 1-based number; DvPage sets the font and starts
    // again at 800 points.
    program += "%%Page: " + number + " " + number + "\nDvPage\n";
    for (const std::string& line : pages[page]) program += StringLiteral(line) + " L\n";
    program += "showpage\n";
  }
  program += "%%EOF\n";
  return program;
}
