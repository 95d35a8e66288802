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

// What the installer asks of and does to the files and folders it places.
// The folder that holds the path ("." for a bare name).
std::string FolderOf(const std::string& path);
enum class FileKind { kRegular, kFolder, kSymbolicLink, kOther };
struct FileStatus {
  FileKind kind = FileKind::kOther;
  std::uint64_t size = 0;
  std::time_t modified = 0;  // whole seconds
  unsigned permissions = 0;  // the mode's permission bits (07777)
};
// The status of what the path names, links followed.
int StatusOf(const std::string& path, FileStatus* status);
// The status of the name itself: a symbolic link is not followed.
int LinkStatusOf(const std::string& path, FileStatus* status);
// Whether the name is taken (a symbolic link counts, even one that points
// nowhere).
bool NameExists(const std::string& path);
// Whether the path names a symbolic link.
bool IsSymbolicLink(const std::string& path);
// The names in the folder without "." and ".."; none when it cannot be read.
std::optional<std::vector<std::string>> FolderEntries(const std::string& folder);
// Removes a file or symbolic link.
int RemoveFile(const std::string& path);
// Removes an empty folder.
int RemoveFolder(const std::string& folder);
// Creates one folder (its parent must exist) with the permissions, less
// the process's umask.
int MakeFolder(const std::string& folder, unsigned permissions);
// Renames, replacing a file that has the new name.
int Rename(const std::string& from, const std::string& to);
// Sets the permission bits of what the path names (links followed).
int SetPermissions(const std::string& path, unsigned permissions);
int MakeSymbolicLink(const std::string& target, const std::string& link);
// Creates an empty file of a name nobody has taken: prefix, six random
// characters, suffix. Creating it is what makes the name ours; *path gets it.
int CreateUniqueFile(const std::string& prefix, const std::string& suffix, std::string* path);
// Whether the file is a program that runs now: a running program cannot be
// opened for writing (ETXTBSY). A missing file runs nowhere.
bool IsRunningProgram(const std::string& path);

}  // namespace platform
