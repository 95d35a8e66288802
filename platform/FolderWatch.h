// Watches one folder for files that are complete: closed after writing, or
// moved in. The process's stop signals (SIGINT, SIGTERM) are held back
// from the moment the watch is made and read between events instead, so a
// caller always finishes the file in hand before it stops.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/FileHandle.h"

namespace platform {

class FolderWatch {
 public:
  // Blocks the stop signals and starts watching; Error() tells whether
  // that worked.
  explicit FolderWatch(const std::string& folder);
  FolderWatch(const FolderWatch&) = delete;
  FolderWatch& operator=(const FolderWatch&) = delete;

  // 0 when the folder is watched, else the errno value of what failed.
  int Error() const { return error_; }

  // Waits for events: the names of the files they concern, an empty name
  // when the kernel lost events (every file may be new), and possibly no
  // names at all. None once a stop signal has come (or waiting failed).
  std::optional<std::vector<std::string>> Next();
  // Whether a stop signal has come, without waiting.
  bool StopRequested() const;

 private:
  FileHandle signals_{-1};
  FileHandle watch_{-1};
  int error_ = 0;
  std::vector<char> buffer_;
};

}  // namespace platform
