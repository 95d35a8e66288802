// Plain reads, writes and questions about files. Every int-returning
// function returns 0 or an errno value; durable replacement lives in
// DurableFile.h.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Writes all bytes to the descriptor, going on after short writes and
// interruptions.
int WriteAll(int fd, std::string_view bytes);
// Appends everything the descriptor still delivers to bytes, until its end.
int ReadAll(int fd, std::string& bytes);
// The whole file; none when it cannot be opened or read.
std::optional<std::string> ReadAll(const std::string& path);

// Whether the path names something (links followed).
bool Exists(const std::string& path);
// Whether the path names a regular file (links followed).
bool IsRegularFile(const std::string& path);
// Whether the path names a folder (links followed).
bool IsFolder(const std::string& path);

}  // namespace platform
