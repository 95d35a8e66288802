/*
 * Console prompting behind a replaceable Terminal. Active returns the installed replacement when
 * one is set, and otherwise a single terminal on standard input and output. Each prompt prints,
 * reads one line through ReadLine, then calls EndPromptLine.
 */
#include "platform/Terminal.h"

#include <unistd.h>

#include <iostream>
#include <istream>
#include <ostream>

#include "platform/AsciiText.h"

namespace platform {

namespace {

Terminal* replacement = nullptr;

}  // namespace

Terminal::Terminal(std::istream& in, std::ostream& out, bool interactive)
    : in_(in), out_(out), interactive_(interactive) {}

Terminal& Terminal::Active() {
  // Built on the first call; it counts as interactive only when standard input is a terminal.
  static Terminal console(std::cin, std::cout, ::isatty(STDIN_FILENO) != 0);
  return replacement != nullptr ? *replacement : console;
}

void Terminal::Replace(Terminal* terminal) { replacement = terminal; }

void Terminal::Message(const std::string& text) {
  out_ << text;
  // An empty message still prints one blank line.
  if (text.empty() || text.back() != '\n') out_ << '\n';
  out_.flush();
}

bool Terminal::YesNo(const std::string& question) {
  out_ << question << " [y/N] ";
  out_.flush();
  std::optional<std::string> answer = ReadLine();
  EndPromptLine();
  if (!answer) return false;
  std::string word = LowerCase(Trimmed(*answer));
  return word == "y" || word == "yes";
}

std::optional<std::string> Terminal::Field(const std::string& label, const std::string& current) {
  out_ << label << " [" << current << "]: ";
  out_.flush();
  std::optional<std::string> answer = ReadLine();
  EndPromptLine();
  // End of input, or a line holding only the escape character, cancels; an empty line keeps the
  // current value.
  if (!answer || *answer == "\x1b") return std::nullopt;
  if (answer->empty()) return current;
  return answer;
}

std::optional<std::string> Terminal::ReadLine() {
  std::string line;
  // A last line without a newline is still returned; only end of input with nothing read gives
  // none.
  if (!std::getline(in_, line) && line.empty()) return std::nullopt;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

void Terminal::EndPromptLine() {
  // On a terminal the user's Enter ends the prompt line; otherwise this newline does, so later
  // output starts on a fresh line.
  if (interactive_) return;
  out_ << '\n';
  out_.flush();
}

}  // namespace platform
