// The parts of a document that the submitting side marks for indexing:
// the title line, the keywords block and any number of text lines. The
// document is not interpreted as PostScript; only these markers count
// (case-sensitive, anywhere in the text). Every part is returned lower-cased
// (ASCII A-Z only), ready to be recorded.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class MarkedText {
 public:
  static constexpr std::string_view kTitleMarker = "%title:";
  static constexpr std::string_view kKeywordsContentMarker = "%keywords-content:";
  static constexpr std::string_view kKeywordsSizeMarker = "%keywords-size:";
  static constexpr std::string_view kTextLineMarker = "%%(TX)";

  // From the end of the first title marker to the first CR LF after it;
  // none without the marker or the CR LF.
  static std::optional<std::string> Title(std::string_view text);

  // The number after the first keywords-size marker, up to the first CR LF
  // after it, read as a C integer conversion does (blanks, sign, digits;
  // no digits give 0). None without the marker or the CR LF.
  static std::optional<int> KeywordsSize(std::string_view text);

  // size bytes from 2 bytes after the first keywords-content marker, cut
  // at the end of the text, with CR, LF and "%" turned into blanks. None
  // without the marker.
  static std::optional<std::string> KeywordsContent(std::string_view text, int size);

  // Every run from the end of a text-line marker to the next LF (the LF
  // excluded). A last run without a LF after it does not count.
  static std::vector<std::string> TextRuns(std::string_view text);

};
