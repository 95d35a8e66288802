/*
 * Finds and deletes the interpreter files that an earlier installation put beside the main folder.
 * Find reads that installation's list of copied files, keeps those inside the recorded folder, and
 * picks up the library when its time matches the listed start-up file. Remove then deletes the
 * files, the folders and the library.
 */
#include "setup/EarlierInterpreterCopy.h"

#include <algorithm>

#include "platform/Files.h"
#include "setup/FileCopier.h"
#include "setup/GhostscriptFiles.h"
#include "setup/Messages.h"
#include "setup/SystemInterpreter.h"

namespace {

bool Inside(const std::string& path, const std::string& folder) {
  // True only for a path strictly below the folder: "/a/gs/x" is inside "/a/gs", while "/a/gsx"
  // and "/a/gs/" are not.
  return path.size() > folder.size() + 1 && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

}  // namespace

EarlierInterpreterCopy EarlierInterpreterCopy::Find(const std::string& mainPath, const std::string& gsPath,
                                                    const std::string& systemFolder) {
  EarlierInterpreterCopy copy;
  // Returning the empty copy leaves folder_ empty, which makes Remove do nothing.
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
  platform::FileStatus startup;
  platform::FileStatus library;
  const std::string libraryPath = systemFolder + "/" + SystemInterpreter::LibraryName();
  // LinkStatusOf is used so that a symbolic link shows as a link, not as the file it points to.
  // The times must be exactly equal.
  if (platform::StatusOf(startupFile, startup) == 0 && platform::LinkStatusOf(libraryPath, library) == 0 &&
      library.kind == platform::FileKind::kRegular && library.modified == startup.modified) {
    copy.library_ = libraryPath;
  }
  return copy;
}

void EarlierInterpreterCopy::Remove() const {
  if (folder_.empty()) return;
  for (const std::string& file : interpreterFiles_) platform::RemoveFile(file);
  // The fonts folder is removed before the folder that holds it.
  platform::RemoveFolder(folder_ + "/fonts");
  platform::RemoveFolder(folder_);
  if (!library_.empty()) {
    trace(1, "Removing the interpreter library copied by an earlier installation [%s]", library_.c_str());
    platform::RemoveFile(library_);
  }
}
