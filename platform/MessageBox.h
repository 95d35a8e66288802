// Message boxes of the server. A headless server has no desktop: the text
// goes to standard error as one line and the box counts as answered with OK.
#pragma once

#include <string>

namespace platform {

void ServerMessageBox(const std::string& text);

}  // namespace platform
