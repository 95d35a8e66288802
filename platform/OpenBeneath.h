// Opening a file by a path that comes from outside, confined to a folder.
#pragma once

#include <string>

namespace platform {

enum LinkRule {
  kFollowLinksInside,  // links that stay inside the folder are followed
  kNoLinks,            // any symbolic link on the way fails with ELOOP
};

// Opens relative (a path below folder, the descriptor of an open folder)
// with the open flags given, never leaving that folder: a ".." above it, an
// absolute path or a symbolic link that points out of it fails with EXDEV.
// Gives the new descriptor, or -1 with errno set.
int OpenBeneath(int folder, const std::string& relative, int flags, LinkRule links = kFollowLinksInside);

// OpenBeneath for reading, without waiting on pipes and without taking a
// terminal as the controlling one.
int OpenBeneathForReading(int folder, const std::string& relative, LinkRule links = kFollowLinksInside);

// A descriptor of the folder at path, only to open paths beneath it; -1
// with errno set when it is no folder or cannot be reached.
int OpenFolderForBeneath(const std::string& path);

// The absolute path that an open descriptor names now; empty when the
// system cannot say.
std::string DescriptorPath(int fd);

// True when path is folder itself or lies under it (both absolute, without
// a closing separator; a sibling that merely starts with the folder's name
// is not inside).
bool IsInsideFolder(const std::string& path, const std::string& folder);

}  // namespace platform
