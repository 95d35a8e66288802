#include "submit/SubmissionMarks.h"

#include "submit/DocumentTitle.h"

namespace {

constexpr std::string_view kTextMark = "%%(TX)";

}  // namespace

std::vector<std::string> SubmissionMarks::TextLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find_first_of("\r\n\f", start);
    if (end == std::string_view::npos) end = text.size();
    std::string line = DocumentTitle::OneLine(text.substr(start, end - start));
    if (!line.empty()) lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

bool SubmissionMarks::HasTextMarks(std::string_view postScript) {
  return postScript.find(kTextMark) != std::string_view::npos;
}

std::string SubmissionMarks::Apply(std::string postScript, const std::string& title, const std::string& keywords,
                                   const std::vector<std::string>& textLines) {
  if (!postScript.empty() && postScript.back() != '\n') postScript += '\n';
  // The indexer reads the title up to CR LF, so the line must not hold a
  // line break of its own.
  postScript += "%title:" + DocumentTitle::OneLine(title) + "\r\n";
  const std::string words = DocumentTitle::OneLine(keywords);
  if (!words.empty()) {
    // The keywords follow the content line's CR LF; a leading "%" keeps
    // them a comment for the interpreter and counts as a blank for the
    // indexer.
    const std::string content = "%" + words;
    postScript += "%keywords-size: " + std::to_string(content.size()) + "\r\n";
    postScript += "%keywords-content:\r\n" + content + "\r\n";
  }
  for (const std::string& line : textLines) {
    postScript += kTextMark;
    postScript += DocumentTitle::OneLine(line) + "\n";
  }
  return postScript;
}
