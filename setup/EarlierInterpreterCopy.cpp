#include "setup/EarlierInterpreterCopy.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "setup/FileCopier.h"
#include "setup/GhostscriptFiles.h"
#include "setup/Messages.h"
#include "setup/SystemInterpreter.h"

namespace {

bool Inside(const std::string& path, const std::string& folder) {
  return path.size() > folder.size() + 1 && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

}  // namespace

EarlierInterpreterCopy EarlierInterpreterCopy::Find(const std::string& mainPath, const std::string& gsPath,
                                                    const std::string& systemFolder) {
  EarlierInterpreterCopy copy;
  if (gsPath.empty() || gsPath != GhostscriptFolderFor(mainPath)) return copy;

  FileCopier list;
  list.loadCopiedList(mainPath);
  const std::string startupFile = gsPath + "/gs_init.ps";
  const std::vector<std::string>& listed = list.CopiedFiles();
  if (std::find(listed.begin(), listed.end(), startupFile) == listed.end()) return copy;

  copy.folder_ = gsPath;
  for (const std::string& file : listed) {
    if (Inside(file, gsPath)) copy.interpreterFiles_.push_back(file);
  }
  struct stat startup {};
  struct stat library {};
  const std::string libraryPath = systemFolder + "/" + SystemInterpreter::LibraryName();
  if (::stat(startupFile.c_str(), &startup) == 0 && ::lstat(libraryPath.c_str(), &library) == 0 &&
      S_ISREG(library.st_mode) && library.st_mtime == startup.st_mtime) {
    copy.library_ = libraryPath;
  }
  return copy;
}

void EarlierInterpreterCopy::Remove() const {
  if (folder_.empty()) return;
  for (const std::string& file : interpreterFiles_) ::unlink(file.c_str());
  ::rmdir((folder_ + "/fonts").c_str());
  ::rmdir(folder_.c_str());
  if (!library_.empty()) {
    trace(1, "Removing the interpreter library copied by an earlier installation [%s]", library_.c_str());
    ::unlink(library_.c_str());
  }
}
