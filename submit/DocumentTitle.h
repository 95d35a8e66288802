// The title a submission is filed under: the one asked for, else the
// document's own (a PDF's information dictionary, a PostScript file's
// "%%Title:" comment), else the file name. Titles come back as one line of
// UTF-8 without control characters.
#pragma once

#include <string>
#include <string_view>

#include "submit/DocumentKind.h"

class DocumentTitle {
 public:
  static std::string Choose(const std::string& asked, DocumentKind kind, std::string_view bytes,
                            const std::string& fileName);

  // Empty when the document names no title.
  static std::string OfPdf(std::string_view bytes);
  static std::string OfPostScript(std::string_view bytes);

  // Control characters to blanks, blanks at either end removed.
  static std::string OneLine(std::string_view text);
};
