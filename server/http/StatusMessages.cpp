/*
 * Adds text to the pending line, moves each line ended by a line feed into the list without that
 * line feed, and trims the oldest lines to kMaxLines.
 */
#include "server/http/StatusMessages.h"

bool StatusMessages::Append(const std::string& text) {
  pending_ += text;
  bool moved = false;
  std::size_t lineEnd;
  while ((lineEnd = pending_.find('\n')) != std::string::npos) {
    std::string line = pending_.substr(0, lineEnd);
    pending_.erase(0, lineEnd + 1);
    while (lines_.size() >= kMaxLines) lines_.pop_front();
    lines_.push_back(std::move(line));
    moved = true;
  }
  return moved;
}
