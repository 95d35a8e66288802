#include "platform/Terminal.h"

#include <unistd.h>

#include <iostream>
#include <istream>
#include <ostream>

namespace platform {

namespace {

Terminal* replacement = nullptr;

std::string Trimmed(const std::string& text) {
  const char* blanks = " \t\r\n";
  std::size_t first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return {};
  std::size_t last = text.find_last_not_of(blanks);
  return text.substr(first, last - first + 1);
}

std::string LowerCase(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

}  // namespace

Terminal::Terminal(std::istream& in, std::ostream& out, bool interactive)
    : in_(in), out_(out), interactive_(interactive) {}

Terminal& Terminal::Active() {
  static Terminal console(std::cin, std::cout, ::isatty(STDIN_FILENO) != 0);
  return replacement != nullptr ? *replacement : console;
}

void Terminal::Replace(Terminal* terminal) { replacement = terminal; }

void Terminal::Message(const std::string& text) {
  out_ << text;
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
  if (!answer || *answer == "\x1b") return std::nullopt;
  if (answer->empty()) return current;
  return answer;
}

std::optional<std::string> Terminal::ReadLine() {
  std::string line;
  if (!std::getline(in_, line) && line.empty()) return std::nullopt;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

void Terminal::EndPromptLine() {
  if (interactive_) return;
  out_ << '\n';
  out_.flush();
}

}  // namespace platform
