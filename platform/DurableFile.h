// Writing files so that a crash or a power cut leaves either the old state
// or the complete new one. Every function returns 0 or an errno value.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Makes the folder's entries (created, renamed, removed names) durable.
int SyncFolder(const std::string& folder);
// Flushes every file of the file system that holds the path.
int SyncFileSystem(const std::string& path);

// Creates the file (it must not exist), writes the bytes and syncs them.
// On failure nothing is left under the name.
int CreateFileDurably(const std::string& path, std::string_view bytes);
// Replaces (or creates) the file with the bytes: a complete copy is renamed
// over it, so a crash leaves the old file or the new one. With sync the
// copy and the folder are synced too, so that a power cut does the same;
// without, the caller syncs many files at once (SyncFileSystem).
int ReplaceFile(const std::string& path, std::string_view bytes, bool sync);
// ReplaceFile with sync for a file that others may have given their own
// permissions and owner: the new file keeps the old one's permissions and,
// where the process may set it, its owner (a new file gets 0644). The
// temporary is named path + temporaryInfix + six random characters.
int ReplaceFileKeepingAttributes(const std::string& path, std::string_view bytes, const std::string& temporaryInfix);
// Gives the file a new name that must not exist yet (EEXIST otherwise)
// and syncs the folder.
int RenameWithoutReplacing(const std::string& from, const std::string& to);
// The bytes an unprivileged writer may still use on the path's file
// system; none when that cannot be read.
std::optional<std::uint64_t> FreeBytes(const std::string& path);
// True for the temporary names ReplaceFile uses: a writer that died
// can leave one behind.
bool IsReplacementTemporary(const std::string& fileName);

}  // namespace platform
