// Passes a child's output on to the scheduler a line at a time, each line
// with the prefix that tells the scheduler what it is ("INFO: " becomes the
// job's state message, "ERROR: " is logged as an error).
#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace printing {

class LineRelay {
 public:
  LineRelay(std::string prefix, int fd) : prefix_(std::move(prefix)), fd_(fd) {}

  // Writes every line the bytes complete; keeps an unfinished one.
  void Feed(std::string_view bytes);
  // Writes the unfinished line, if any.
  void Finish();

 private:
  void WriteLine(std::string_view line);

  std::string prefix_;
  int fd_;
  std::string pending_;
};

}  // namespace printing
