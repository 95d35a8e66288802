/*
 * Derives the earlier interpreter folder from the main folder, and runs the start-up and font
 * checks, recording the system folder between them.
 */
#include "setup/GhostscriptFiles.h"

#include "setup/SetupGlobals.h"
#include "setup/SystemInterpreter.h"

std::string GhostscriptFolderFor(const std::string& mainFolder) {
  std::size_t slash = mainFolder.rfind('/');
  if (slash == std::string::npos) return {};
  return mainFolder.substr(0, slash + 1) + "gs";
}

void checkGhostscriptFiles(const SystemInterpreter& interpreter) {
  interpreter.CheckStartupFolder();
  Globals().ghostscriptFolder = interpreter.GhostscriptFolder();
  interpreter.CheckFontsFolder();
}
