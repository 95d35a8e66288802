// The installer's dialogs on a terminal. A message box prints its text on
// standard output. A Yes/No box prints the question and reads one line:
// "y" or "yes" in any letter case is Yes, anything else or the end of the
// input is No. A dialog field shows its current value and reads one line;
// an empty line keeps the value. Because the answers come from standard
// input, a script or a test can drive the installer by writing lines.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>

namespace platform {

class Terminal {
 public:
  // interactive: a person types the answers and their Enter ends the
  // prompt line; otherwise the terminal ends it so the output stays tidy.
  Terminal(std::istream& in, std::ostream& out, bool interactive);
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // The terminal the installer talks through: standard input and output,
  // unless Replace() put another one in its place.
  static Terminal& Active();
  // Puts the terminal in place of the console; nullptr restores it.
  static void Replace(Terminal* terminal);

  void Message(const std::string& text);
  bool YesNo(const std::string& question);
  // Shows "label [current]: " and reads the answer: the typed text, the
  // current value for an empty line, or none when the user cancels (the
  // end of the input or a line holding only the Escape character).
  std::optional<std::string> Field(const std::string& label, const std::string& current);

 private:
  std::optional<std::string> ReadLine();
  void EndPromptLine();

  std::istream& in_;
  std::ostream& out_;
  bool interactive_;
};

}  // namespace platform
