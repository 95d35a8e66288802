// Which files the installation copies, phase by phase, in order. The
// sources lie in the distribution folder that Setup is started from:
//
//   phase 1  "."         -> system folder          the interpreter library
//   phase 2  "."         -> main folder            Docuvelle, Setup, license.txt
//   phase 3  "."         -> main folder/webdocs    the three web documents
//   phase 4  "./gs"       -> Ghostscript folder     interpreter start-up files
//   phase 5  "./gs/fonts" -> Ghostscript folder/fonts  the fonts and their map
//
// The files of phases 4 and 5 are whatever the installed interpreter
// packages held when the distribution was built: each of those source
// folders carries the list of its files, one name a line, in copy order.
#pragma once

#include <string>
#include <vector>

// The name of the list file in the source folders of phases 4 and 5.
constexpr char kCopyListName[] = "copylist.txt";

std::vector<std::string> Phase1Files();
std::vector<std::string> Phase2Files();
std::vector<std::string> Phase3Files();

// Reads the copy list of a source folder. Throws FileCopyException when
// the list is missing, unreadable, or names anything but a plain file name.
std::vector<std::string> ReadCopyList(const std::string& sourceFolder);
