// The web folder, held open so that the kernel resolves each request's
// path beneath it in one call: ".." and symbolic links cannot lead out, and
// no path is walked component by component in user space.
#pragma once

#include <ctime>
#include <string>

#include "platform/FileHandle.h"

class WebFolder {
 public:
  struct Opened {
    int fd = -1;       // owned by the caller; -1 when the open failed
    int error = 0;     // the errno of a failed open: EXDEV for a path that would leave
    std::string path;  // the canonical full path of what was opened
  };

  // Opens relative (a request path without its leading slash; empty names
  // the folder itself) below the folder at folderPath, for reading and
  // without waiting on pipes. The folder is opened again when its path
  // changes and once a second, so that a folder replaced while the server
  // runs is picked up.
  Opened Open(const std::string& folderPath, const std::string& relative, std::time_t now);

 private:
  bool Refresh(const std::string& folderPath, std::time_t now);

  platform::FileHandle folder_{-1};
  std::string openedPath_;
  std::string canonicalPath_;
  std::time_t openedAt_ = 0;
};
