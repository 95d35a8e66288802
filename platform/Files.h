// Plain reads, writes and questions about files. Every int-returning
// function returns 0 or an errno value; durable replacement lives in
// DurableFile.h.
#pragma once

#include <cstdint>
#include <ctime>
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

// What the server asks of files: their status, opening for reading,
// removing and renaming, and what the process may do with a path.

enum class FileKind { kRegular, kFolder, kOther };

struct FileStatus {
  FileKind kind = FileKind::kOther;
  std::int64_t size = 0;
  std::time_t modified = 0;
};

// The status of the path (links followed).
int StatusOf(const std::string& path, FileStatus& status);
// The status of an open descriptor.
int StatusOf(int fd, FileStatus& status);

// Opens the file for reading without waiting (a pipe without a writer
// does not hold the caller). Gives the descriptor, or -1 with errno set.
int OpenForReading(const std::string& path);
// Fills bytes, as long as it is already, from the file's start; false when
// the file ends first or a read fails.
bool ReadExactly(int fd, std::string& bytes);
// Closes a descriptor whose close error nobody could act on.
void Close(int fd);

// Removes the name of a file.
int RemoveFile(const std::string& path);
// Renames from to to, replacing what to names.
int Rename(const std::string& from, const std::string& to);
// Makes a new folder that only its owner may use, named by pattern with
// its closing "XXXXXX" replaced (pattern then holds the name).
int MakePrivateFolder(std::string& pattern);

// What the process may do with a path, for AccessError; combined with |.
enum Access : int { kMayRead = 1, kMayWrite = 2, kMayEnter = 4 };
// 0 when the process may do all of access with the path, else the error
// that says why not.
int AccessError(const std::string& path, int access);

}  // namespace platform
