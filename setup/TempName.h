// A fresh temporary file name in the destination's own folder (so that a
// move between the two never has to cross file systems).
#pragma once

#include <string>

// Creates an empty file with a unique name beside the destination and
// returns its path. Throws FileCopyException naming both paths when no
// name can be made.
std::string makeTempName(const std::string& sourcePath, const std::string& destinationPath);
