// The application framework's message boxes (captioned with the program's
// name), as opposed to showMessage's "Message" box. On the terminal both
// look alike: a terminal shows neither a caption nor an icon.
#pragma once

#include <string>

// A Yes/No box: true for Yes.
bool AskYesNo(const std::string& question);
// A box with a single OK button.
void ShowNotice(const std::string& text);
