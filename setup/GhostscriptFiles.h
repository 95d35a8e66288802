// Phases 4 and 5 of the installation: the interpreter's start-up files and
// its fonts. They belong to the system's packages and are checked, not
// copied (see SystemInterpreter.h).
#pragma once

#include <string>

class SystemInterpreter;

// The folder beside the main folder that earlier installations filled
// with a copy of the interpreter's files: the main folder's sibling named
// "gs", or empty when the main folder has no separator.
std::string GhostscriptFolderFor(const std::string& mainFolder);

// Checks the start-up folder (phase 4), records the system's Ghostscript
// folder as the one written to "GSPath", then checks the fonts folder
// (phase 5). The interpreter's library must have been checked before.
// FileCopyException names what is missing.
void checkGhostscriptFiles(const SystemInterpreter& interpreter);
