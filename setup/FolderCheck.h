// Validates an absolute folder path, typed by the user or derived from
// one, and creates every missing folder along it.
#pragma once

#include <string>

// Paths are held in buffers of this size, terminating NUL included.
constexpr std::size_t kMaxPath = 260;

// True when the folder exists as a folder at the end. Shows its own
// message for every refusal except the user's No to the creation question
// (asked first when askFirst is set and the folder is missing).
bool checkAndCreateFolder(const std::string& path, bool askFirst);
