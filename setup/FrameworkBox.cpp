/*
 * Routes both boxes to the active terminal, whose YesNo answer is returned.
 */
#include "setup/FrameworkBox.h"

#include "platform/Terminal.h"

bool AskYesNo(const std::string& question) { return platform::Terminal::Active().YesNo(question); }

void ShowNotice(const std::string& text) { platform::Terminal::Active().Message(text); }
