#include "printing/LineRelay.h"

#include "platform/Files.h"

namespace printing {

void LineRelay::Feed(std::string_view bytes) {
  pending_.append(bytes);
  std::size_t start = 0;
  for (std::size_t end; (end = pending_.find('\n', start)) != std::string::npos; start = end + 1) {
    WriteLine(std::string_view(pending_).substr(start, end - start));
  }
  pending_.erase(0, start);
}

void LineRelay::Finish() {
  if (!pending_.empty()) WriteLine(pending_);
  pending_.clear();
}

void LineRelay::WriteLine(std::string_view line) {
  // A progress display redraws its line after carriage returns; the last
  // state is the one worth keeping.
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
  if (const std::size_t cr = line.rfind('\r'); cr != std::string_view::npos) line.remove_prefix(cr + 1);
  if (line.empty()) return;
  // One write per line, so that the scheduler never reads half a message.
  std::string message = prefix_;
  message.append(line);
  message += '\n';
  platform::WriteAll(fd_, message);
}

}  // namespace printing
