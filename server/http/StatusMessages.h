// The running trace of connection events: the last lines kept in memory,
// plus the text of a line not yet ended by a line break.
#pragma once

#include <cstddef>
#include <deque>
#include <string>

class StatusMessages {
 public:
  static constexpr std::size_t kMaxLines = 100;

  // Adds text to the pending line and moves every completed line into the
  // list, dropping the oldest beyond kMaxLines. True when a line moved.
  bool Append(const std::string& text);
  // Removes all lines; the pending text stays.
  void Clear() { lines_.clear(); }

  const std::deque<std::string>& Lines() const { return lines_; }
  const std::string& Pending() const { return pending_; }

 private:
  std::deque<std::string> lines_;
  std::string pending_;
};
