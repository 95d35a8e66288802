/*
 * Finds the marked parts of a document by plain byte searches, not by interpreting it. The title
 * and keywords size run from their marker to the first CR LF. The keywords are a counted slice
 * placed after the content marker's line. Text runs are read one after another, each ending at a
 * LF. Each result is lower-cased.
 */
#include "server/indexing/MarkedText.h"

#include <algorithm>

#include "platform/AsciiText.h"
#include "server/shell/CInteger.h"

namespace {

// A bare LF does not end a title or size line: "%title:One\nTwo\r\n" gives "one\ntwo".
constexpr std::string_view kLineEnd = "\r\n";
// The keywords begin this many bytes after their marker (the marker's CR LF).
constexpr std::size_t kKeywordsGap = 2;

// The bytes between the end of the first marker and the first CR LF after
// it, or none.
std::optional<std::string_view> MarkedLine(std::string_view text, std::string_view marker) {
  std::size_t start = text.find(marker);
  if (start == std::string_view::npos) return std::nullopt;
  // The search starts at the marker itself; the marker holds no CR LF, so the result is the same
  // as searching from its end.
  std::size_t end = text.find(kLineEnd, start);
  if (end == std::string_view::npos) return std::nullopt;
  start += marker.size();
  return text.substr(start, end - start);
}

}  // namespace

std::optional<std::string> MarkedText::Title(std::string_view text) {
  std::optional<std::string_view> line = MarkedLine(text, kTitleMarker);
  if (!line) return std::nullopt;
  return platform::LowerCase(*line);
}

std::optional<int> MarkedText::KeywordsSize(std::string_view text) {
  std::optional<std::string_view> line = MarkedLine(text, kKeywordsSizeMarker);
  if (!line) return std::nullopt;
  return ParseCInteger(*line);
}

std::optional<std::string> MarkedText::KeywordsContent(std::string_view text, int size) {
  std::size_t marker = text.find(kKeywordsContentMarker);
  if (marker == std::string_view::npos) return std::nullopt;
  std::size_t start = marker + kKeywordsContentMarker.size() + kKeywordsGap;
  // An empty string, not none, when the size is below 1 or the start lies past the text, so
  // callers can tell an empty block from a missing marker. For example, "text
  // %keywords-content:\r" starts 2 bytes past the marker, beyond the end.
  if (size < 1 || start >= text.size()) return std::string();
  // substr stops at the end of the text, so a size of 100 on "short" gives "short", and INT_MAX
  // reads no further than the text.
  std::string keywords = platform::LowerCase(text.substr(start, static_cast<std::size_t>(size)));
  // "one\r\ntwo%SIX" with size 12 gives "one  two six".
  std::replace_if(keywords.begin(), keywords.end(), [](char c) { return c == '\r' || c == '\n' || c == '%'; }, ' ');
  return keywords;
}

std::vector<std::string> MarkedText::TextRuns(std::string_view text) {
  std::vector<std::string> runs;
  std::size_t at = 0;
  while (true) {
    std::size_t marker = text.find(kTextLineMarker, at);
    if (marker == std::string_view::npos) break;
    std::size_t start = marker + kTextLineMarker.size();
    std::size_t end = text.find('\n', start);
    // A run without a LF ends the search, so later markers are not looked for.
    if (end == std::string_view::npos) break;
    runs.push_back(platform::LowerCase(text.substr(start, end - start)));
    // The search resumes after the LF, so a marker inside a run stays part of that run.
    at = end + 1;
  }
  return runs;
}
