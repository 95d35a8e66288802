// The installer's unit tests answer its questions on a scripted terminal.
#pragma once

#include <sstream>
#include <string>

#include "platform/Terminal.h"

namespace setuptest {

// The installer's terminal for one test: the answers are read from the
// given lines and everything shown is collected.
class ScriptedTerminal {
 public:
  explicit ScriptedTerminal(const std::string& answers = "") : in_(answers), terminal_(in_, out_, false) {
    platform::Terminal::Replace(&terminal_);
  }
  ~ScriptedTerminal() { platform::Terminal::Replace(nullptr); }
  ScriptedTerminal(const ScriptedTerminal&) = delete;
  ScriptedTerminal& operator=(const ScriptedTerminal&) = delete;
  std::string Shown() const { return out_.str(); }

 private:
  std::istringstream in_;
  std::ostringstream out_;
  platform::Terminal terminal_;
};

}  // namespace setuptest
