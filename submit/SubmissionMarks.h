// The marks the archive's indexer reads, written into the PostScript as
// comments so that printing and viewing are unchanged: the title line (up
// to CR LF), the keywords block (a size line, a content line, then the
// keywords inside a comment) and one "%%(TX)" line per line of text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class SubmissionMarks {
 public:
  // The lines of extracted text worth marking: line breaks of any kind,
  // control characters turned into blanks, blanks at the end removed,
  // empty lines left out.
  static std::vector<std::string> TextLines(std::string_view text);

  // True when the document carries text-line marks of its own.
  static bool HasTextMarks(std::string_view postScript);

  // The document with the marks appended after its last line. Empty
  // keywords write no keywords block.
  static std::string Apply(std::string postScript, const std::string& title, const std::string& keywords,
                           const std::vector<std::string>& textLines);
};
