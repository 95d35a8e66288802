// What a command-line program asks of and does to its own process: its
// current folder and its standard descriptors.
#pragma once

#include <string>

namespace platform {

// The standard descriptors, for code that reads or writes them unbuffered.
constexpr int kStandardInputFd = 0;
constexpr int kStandardErrorFd = 2;

// Makes the folder the current one: 0 or an errno value.
int ChangeFolder(const std::string& folder);
// Whether standard error goes to a terminal (where a progress display may
// redraw its line).
bool StandardErrorIsTerminal();
// Sends standard output to /dev/null from now on; it stays as it was when
// /dev/null cannot be opened.
void DiscardStandardOutput();

}  // namespace platform
