// Shortcuts as freedesktop desktop entries (".desktop" files), which the
// menus and the autostart folder show and run. Exec runs the target, Path
// is the working folder.
#pragma once

#include <string>

namespace platform {

struct DesktopEntry {
  std::string name;           // Name=, shown in menus
  std::string target;         // the program; quoted into Exec=
  std::string arguments;      // appended to Exec= as written (may be empty)
  std::string workingFolder;  // Path= (omitted when empty)
  std::string comment;        // Comment= (omitted when empty)
  std::string icon;           // Icon= (omitted when empty)
};

// The file's text for the entry.
std::string DesktopEntryText(const DesktopEntry& entry);

// Writes the entry to the file, replacing it: 0 or the errno value.
int WriteDesktopEntry(const std::string& path, const DesktopEntry& entry);

}  // namespace platform
