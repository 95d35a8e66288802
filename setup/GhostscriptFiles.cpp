#include "setup/GhostscriptFiles.h"

#include "setup/CopyLists.h"
#include "setup/FileCopier.h"
#include "setup/FolderCheck.h"
#include "setup/SetupGlobals.h"

namespace {

void CopyListed(FileCopier& copier, const std::string& source, const std::string& destination) {
  copier.SetSourceFolder(source);
  copier.SetDestinationFolder(destination);
  for (const std::string& name : ReadCopyList(source)) copier.copyFile(name);
}

}  // namespace

std::string GhostscriptFolderFor(const std::string& mainFolder) {
  std::size_t slash = mainFolder.rfind('/');
  if (slash == std::string::npos) return {};
  return mainFolder.substr(0, slash + 1) + "gs";
}

bool copyGhostscriptFiles(FileCopier& copier, const std::string& mainFolder) {
  // A folder too long for the path buffer is refused by checkAndCreateFolder.
  std::string folder = GhostscriptFolderFor(mainFolder);
  if (folder.empty()) return false;
  if (!checkAndCreateFolder(folder, false)) return false;
  Globals().ghostscriptFolder = folder;
  CopyListed(copier, "./gs", folder);

  std::string fonts = folder + "/fonts";
  if (!checkAndCreateFolder(fonts, false)) return false;
  CopyListed(copier, "./gs/fonts", fonts);
  return true;
}
