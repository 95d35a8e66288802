// The installer's process-wide state: set at start-up (and the
// Ghostscript folder by checkGhostscriptFiles), read by the copy engine,
// the folder and shortcut services and the install sequence.
#pragma once

#include <string>

struct SetupGlobals {
  bool ntFamily = true;
  std::string systemFolder;       // where earlier installers copied the interpreter library
  bool removalRequested = false;  // the command line asked for removal
  std::string ghostscriptFolder;  // written as "GSPath"
};

SetupGlobals& Globals();
