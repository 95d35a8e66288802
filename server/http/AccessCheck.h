// The access check of a static file request: the path must stay inside
// the web folder and must not name the configuration file.
#pragma once

#include <string>

// Paths are held in buffers of this many characters; a longer canonical
// path is refused rather than cut.
constexpr std::size_t kMaxPathLength = 260;

enum AccessResult {
  kAccessNoReply = -1,       // credentials present: nothing is sent
  kAccessGranted = 0,
  kAccessNeedsLogin = 1,     // 401 asking for Basic credentials
  kAccessRefused = 2,        // bare 401
};

// Replaces filePath by its canonical full form, then decides. The canonical
// path must be the web folder or lie under it (compared with the web
// folder's own canonical form, so a text that merely embeds the folder's
// name elsewhere does not pass).
int CheckAccess(std::string& filePath, const std::string& webFolder, const std::string& user,
                const std::string& password, bool requireAuthentication);

// True when path is folder itself or a path under it (both canonical,
// folder without a closing separator).
bool IsInsideFolder(const std::string& path, const std::string& folder);
