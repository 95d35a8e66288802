// The access check of a static file request, once its path has been opened
// beneath the web folder (which keeps it inside): the configuration file is
// never served, and a server that requires authentication asks for it.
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

// Decides on the canonical full path of what was opened.
int CheckAccess(const std::string& canonicalPath, const std::string& user, const std::string& password,
                bool requireAuthentication);
