// Replacement of a file at the next system start through the "[Rename]"
// section of WinInit.Ini in the Windows folder, for systems that offer no
// delayed move of their own.
#pragma once

#include <optional>
#include <string>

// Records "newName=existing" CR LF first in the "[Rename]" section (an
// absent new name is written as "NUL": delete the existing file). False
// when WinInit.Ini cannot be read or written.
bool replaceAtRestart(const std::string& existing, const std::optional<std::string>& newName);

// WinInit.Ini's bytes after adding the entry line: behind the first
// "[Rename]" CR LF of the text (up to its first NUL byte), or after a new
// header appended at the end.
std::string WithRenameEntry(const std::string& content, const std::string& entryLine);
