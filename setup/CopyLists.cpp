/*
 * Names the files copied in phases 2 and 3 and builds the paths they take below a main folder.
 */
#include "setup/CopyLists.h"

std::vector<std::string> Phase2Files() { return {"Docuvelle", "docuvelle-submit", "Setup", "license.txt"}; }

std::vector<std::string> Phase3Files() { return {"searchForm.htm", "dvlban1.gif", "default.html"}; }

std::vector<std::string> InstalledPaths(const std::string& mainFolder) {
  std::vector<std::string> paths;
  // Phase 2 files go straight into the main folder and phase 3 files into its webdocs folder,
  // listed in that order.
  for (const std::string& name : Phase2Files()) paths.push_back(mainFolder + "/" + name);
  for (const std::string& name : Phase3Files()) paths.push_back(mainFolder + "/" + kWebdocsFolderName + "/" + name);
  return paths;
}
