// Which files the installation copies, phase by phase, in order. The
// sources lie in the distribution folder that Setup is started from:
//
//   phase 2  "."  -> main folder          Docuvelle, docuvelle-submit, Setup,
//                                          license.txt
//   phase 3  "."  -> main folder/webdocs  the three web documents
//
// Phases 1, 4 and 5 copy nothing: the interpreter's library, start-up
// files and fonts are the system's (SystemInterpreter.h).
#pragma once

#include <string>
#include <vector>

// The web documents' folder below the main folder.
constexpr char kWebdocsFolderName[] = "webdocs";

std::vector<std::string> Phase2Files();
std::vector<std::string> Phase3Files();

// Every path that an installation into the main folder records in its
// list of installed files.
std::vector<std::string> InstalledPaths(const std::string& mainFolder);
