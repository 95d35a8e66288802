// The entries of a folder, one at a time, in the order the file system
// keeps them, with the status of only those the caller asks about.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/Files.h"

namespace platform {

class FolderReader {
 public:
  FolderReader();
  ~FolderReader();
  FolderReader(const FolderReader&) = delete;
  FolderReader& operator=(const FolderReader&) = delete;

  // False when the folder cannot be opened for listing.
  bool Open(const std::string& folder);
  // The next entry's name ("." and ".." included); none at the end.
  std::optional<std::string> Next();
  // The status of an entry of the folder: of what a link points to, or of
  // the link itself when it points nowhere; a default status when neither
  // can be read.
  FileStatus StatusOf(const std::string& name) const;

 private:
  struct Folder;
  std::unique_ptr<Folder> folder_;
};

}  // namespace platform
