// The installer's application object: runs the installation, or the
// removal when the command line asks for it, and ends. There is no
// message loop and no main window.
#pragma once

#include <string>
#include <vector>

#include "setup/ExitStatus.h"

class CSetupApp {
 public:
  // Reads the system's family and folder, parses the arguments (without
  // the program name) and runs one sequence; its outcome is the program's
  // exit status.
  ExitStatus InitInstance(const std::vector<std::string>& arguments);

  // True when an argument is the flag "uninstall" after "-" or "/", in
  // any letter case. Every other flag and plain argument is ignored.
  static bool RemovalRequested(const std::vector<std::string>& arguments);
};
