// Plain reads, writes and questions about files. Every int-returning
// function returns 0 or an errno value; durable replacement lives in
// DurableFile.h.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// What the programs ask of and do to files and folders.
// The folder that holds the path ("." for a bare name).
std::string FolderOf(const std::string& path);

enum class FileKind { kRegular, kFolder, kSymbolicLink, kOther };

struct FileStatus {
  FileKind kind = FileKind::kOther;
  std::int64_t size = 0;
  std::time_t modified = 0;  // whole seconds
  unsigned permissions = 0;  // the mode's permission bits (07777)
};

// The status of what the path names, links followed.
int StatusOf(const std::string& path, FileStatus& status);
// The status of an open descriptor.
int StatusOf(int fd, FileStatus& status);
// The status of the name itself: a symbolic link is not followed.
int LinkStatusOf(const std::string& path, FileStatus& status);
// Whether the name is taken (a symbolic link counts, even one that points
// nowhere).
bool NameExists(const std::string& path);
// Whether the path names a symbolic link.
bool IsSymbolicLink(const std::string& path);
// The names in the folder without "." and ".."; none when it cannot be read.
std::optional<std::vector<std::string>> FolderEntries(const std::string& folder);

// Opens the file for reading without waiting (a pipe without a writer
// does not hold the caller). Gives the descriptor, or -1 with errno set.
int OpenForReading(const std::string& path);
// Fills bytes, as long as it is already, from the file's start; false when
// the file ends first or a read fails.
bool ReadExactly(int fd, std::string& bytes);
// Closes a descriptor whose close error nobody could act on.
void Close(int fd);

// Removes a file or symbolic link.
int RemoveFile(const std::string& path);
// Removes an empty folder.
int RemoveFolder(const std::string& folder);
// Creates one folder (its parent must exist) with the permissions, less
// the process's umask.
int MakeFolder(const std::string& folder, unsigned permissions);
// Renames, replacing what the new name names.
int Rename(const std::string& from, const std::string& to);
// Sets the permission bits of what the path names (links followed).
int SetPermissions(const std::string& path, unsigned permissions);
int MakeSymbolicLink(const std::string& target, const std::string& link);
// Creates an empty file of a name nobody has taken: prefix, six random
// characters, suffix. Creating it is what makes the name ours; path gets it.
int CreateUniqueFile(const std::string& prefix, const std::string& suffix, std::string& path);
// Makes a new folder that only its owner may use, named by pattern with
// its closing "XXXXXX" replaced (pattern then holds the name).
int MakePrivateFolder(std::string& pattern);
// Whether the file is a program that runs now: a running program cannot be
// opened for writing (ETXTBSY). A missing file runs nowhere.
bool IsRunningProgram(const std::string& path);

// What the process may do with a path, for AccessError; combined with |.
enum Access : int { kMayRead = 1, kMayWrite = 2, kMayEnter = 4 };
// 0 when the process may do all of access with the path, else the error
// that says why not.
int AccessError(const std::string& path, int access);

}  // namespace platform
