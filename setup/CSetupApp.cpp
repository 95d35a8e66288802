/*
 * Starts the installer. It records the system family and the system folder in the shared globals,
 * decides from the arguments whether removal was asked for, and returns the exit status of
 * whichever sequence it runs.
 */
#include "setup/CSetupApp.h"

#include <optional>

#include "platform/AsciiText.h"
#include "platform/Folders.h"
#include "platform/OsVersion.h"
#include "setup/InstallSequence.h"
#include "setup/Messages.h"
#include "setup/SetupGlobals.h"
#include "setup/UninstallSequence.h"

bool CSetupApp::RemovalRequested(const std::vector<std::string>& arguments) {
  bool removal = false;
  for (const std::string& argument : arguments) {
    // A flag is an argument beginning with '-' or '/'. The rest is lowercased and compared whole,
    // so "--uninstall" and "-uninstallx" do not match. Plain arguments are skipped.
    if (argument.empty() || (argument[0] != '-' && argument[0] != '/')) continue;
    if (platform::LowerCase(argument.substr(1)) == "uninstall") removal = true;
  }
  return removal;
}

ExitStatus CSetupApp::InitInstance(const std::vector<std::string>& arguments) {
  std::optional<platform::OsFamily> family = platform::QueryOsFamily();
  // If either query fails, setup ends with kFailed before the arguments are read or any sequence
  // runs.
  if (!family) {
    reportSystemError("GetVersionEx() failed", 0);
    return ExitStatus::kFailed;
  }
  Globals().ntFamily = *family == platform::OsFamily::kNt;

  std::optional<std::string> systemFolder = platform::SystemFolder();
  if (!systemFolder) {
    reportSystemError("GetSystemDirectory() failed", 0);
    return ExitStatus::kFailed;
  }
  Globals().systemFolder = *systemFolder;

  Globals().removalRequested = RemovalRequested(arguments);
  return Globals().removalRequested ? runUninstall() : runInstall();
}
