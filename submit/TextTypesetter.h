// Plain text set onto A4 pages as a small PostScript program: a fixed-pitch
// font, long lines wrapped, a form feed starts a new page. Characters
// outside Latin-1 print as "?" (the standard fonts carry no others); the
// marks for the indexer keep the original text.
#pragma once

#include <string>
#include <string_view>

class TextTypesetter {
 public:
  static constexpr std::size_t kColumns = 90;
  static constexpr std::size_t kLinesPerPage = 66;
  static constexpr std::size_t kTabWidth = 8;

  // The whole PostScript document for the UTF-8 text.
  static std::string Typeset(std::string_view utf8Text);

  // A PostScript string literal, parentheses included, holding the Latin-1
  // bytes: "(", ")" and "\" escaped, every byte outside printable ASCII
  // written as a three-digit octal escape, so that no text can end the
  // string or run commands of its own.
  static std::string StringLiteral(std::string_view latin1);

  // The UTF-8 text as Latin-1; a character beyond it becomes "?".
  static std::string Latin1(std::string_view utf8Text);
};
