// The bare HTML listing of a folder of the web folder: a title, a link up
// to the higher level (except at the root), and one line per entry with
// its size and last write time, in the order the file system lists them.
#pragma once

#include <optional>
#include <string>

// folder: the folder's path; url: the decoded path of the request target
// that named it ("/" for the web folder itself), without its closing
// slash. Hidden entries (names beginning with ".") are left out. None when
// the folder cannot be listed.
std::optional<std::string> DirectoryListing(const std::string& folder, const std::string& url);

// The link target one level up from url: its text before its last slash
// that is not its final character, or "/" when that slash is the first.
std::string ParentUrl(const std::string& url);
