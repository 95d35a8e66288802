// Installs the interpreter's start-up files and fonts into a folder of
// their own beside the main folder.
#pragma once

#include <string>

class FileCopier;

// The Ghostscript folder of a main folder: its sibling named "gs", or
// empty when the main folder has no separator.
std::string GhostscriptFolderFor(const std::string& mainFolder);

// Creates the Ghostscript folder and its "fonts" subfolder and copies
// phases 4 and 5 into them; records the folder as the Ghostscript folder.
// False when a folder cannot be made; FileCopyException passes through.
bool copyGhostscriptFiles(FileCopier& copier, const std::string& mainFolder);
