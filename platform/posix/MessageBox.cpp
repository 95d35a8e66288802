#include "platform/MessageBox.h"

#include <cstdio>

namespace platform {

void ServerMessageBox(const std::string& text) {
  // One line per box: a text's own line breaks are kept, a final one added.
  std::string line = text;
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
}

}  // namespace platform
