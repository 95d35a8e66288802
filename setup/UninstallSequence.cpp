#include "setup/UninstallSequence.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>

#include "platform/Registry.h"
#include "setup/FileCopier.h"
#include "setup/FrameworkBox.h"
#include "setup/Messages.h"
#include "setup/RegistryKeys.h"
#include "setup/ShortcutManager.h"
#include "setup/StartupService.h"

namespace {

void Failed() { showMessage("The un-install failed."); }

// Opening the server's program for writing fails with ETXTBSY while it
// runs. A missing program is no obstacle.
bool ServerRunning(const std::string& mainFolder) {
  std::string program = mainFolder + "/Docuvelle";
  int fd = ::open(program.c_str(), O_RDWR | O_CLOEXEC);
  if (fd >= 0) {
    ::close(fd);
    return false;
  }
  return errno == ETXTBSY;
}

void RemoveShortcuts(const std::string& mainFolder) {
  ShortcutManager shortcuts;
  if (!shortcuts.removeShortcut(nullptr, "Tarnwick Software")) showMessage("Failed to remove entry from the Start Menu.");
  if (!shortcuts.removeStartup(mainFolder)) showMessage("Failed to remove entry from the Start-Up Menu.");
}

}  // namespace

void runUninstall() {
  FileCopier copier;
  if (!AskYesNo("Do you wish to remove the Docuvelle Server Software?")) return;

  platform::RegistryKey key;
  if (int error = platform::RegistryKey::Open(kServerKey, &key)) {
    reportSystemError("RegOpenKeyEx failed.", error);
    return Failed();
  }
  platform::RegistryValue value;
  if (int error = key.Query("MainPath", kValueBufferSize, &value)) {
    reportSystemError("RegQueryValueEx MainPath failed.", error);
    return Failed();
  }
  std::string mainFolder(value.data.begin(), value.data.end());
  mainFolder = mainFolder.substr(0, mainFolder.find('\0'));

  // A server that runs as the service is stopped the way the init system
  // stops it; one started otherwise still has to be shut down by hand.
  StartupService::Stop();
  if (ServerRunning(mainFolder)) {
    reportSystemError("You must shut down Docuvelle before attempting to un-install", 0);
    return Failed();
  }
  copier.loadCopiedList(mainFolder);
  copier.deleteCopiedFiles();

  platform::RegistryKey::DeleteKey(kServerKey);
  platform::RegistryKey::DeleteKey(kProductKey);
  platform::RegistryKey::DeleteKey(kUninstallKey);

  RemoveShortcuts(mainFolder);
  showMessage("The un-install succeded.");
}
