// Setup: installs the Docuvelle server from the distribution folder it is
// started in, or removes it again with "-uninstall". It talks to the user
// on the terminal; answers can come from a script through standard input.
//
// Exit status: 0 success, 1 failure, 2 declined or cancelled (ExitStatus.h).
#include <string>
#include <vector>

#include "setup/CSetupApp.h"

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  CSetupApp app;
  return static_cast<int>(app.InitInstance(arguments));
}
