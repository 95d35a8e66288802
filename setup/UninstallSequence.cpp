#include "setup/UninstallSequence.h"

#include <optional>
#include <string>

#include "platform/Files.h"
#include "platform/Registry.h"
#include "setup/EarlierInterpreterCopy.h"
#include "setup/FileCopier.h"
#include "setup/FrameworkBox.h"
#include "setup/Messages.h"
#include "setup/RegistryKeys.h"
#include "setup/RegistryText.h"
#include "setup/SetupGlobals.h"
#include "setup/ShortcutManager.h"
#include "setup/StartupService.h"

namespace {

ExitStatus Failed() {
  showMessage("The un-install failed.");
  return ExitStatus::kFailed;
}

// A list line too long to read whole names a file that cannot be deleted
// safely: the removal stops before deleting anything.
bool ListReadWhole(const FileCopier& copier, const std::string& mainFolder) {
  for (const std::string& line : copier.RefusedLines()) {
    showMessage("The list of installed files [%s] names a path longer than %zu characters, which is not deleted: [%s...]",
                FileCopier::ListFilePath(mainFolder).c_str(), FileCopier::MaxListedPath(), line.c_str());
  }
  return copier.RefusedLines().empty();
}

// Files that could not be deleted are named, and the list file is written
// again with them, so that the removal can be run again once the cause is
// gone; the configuration stays for that run.
bool AllDeleted(FileCopier& copier, const std::string& mainFolder) {
  std::vector<UndeletedFile> left = copier.deleteCopiedFiles();
  if (left.empty()) return true;
  const std::string listFile = FileCopier::ListFilePath(mainFolder);
  for (const UndeletedFile& file : left) {
    showMessage("Unable to delete [%s]. %s", file.path.c_str(), systemErrorText(file.error).c_str());
    if (file.path != listFile) copier.KeepListed(file.path);
  }
  copier.saveCopiedList(mainFolder);
  return false;
}

// A missing program is no obstacle.
bool ServerRunning(const std::string& mainFolder) { return platform::IsRunningProgram(mainFolder + "/Docuvelle"); }

void RemoveShortcuts(const std::string& mainFolder) {
  ShortcutManager shortcuts;
  if (!shortcuts.removeShortcut(nullptr, "Tarnwick Software")) showMessage("Failed to remove entry from the Start Menu.");
  if (!shortcuts.removeStartup(mainFolder)) showMessage("Failed to remove entry from the Start-Up Menu.");
}

}  // namespace

ExitStatus runUninstall() {
  FileCopier copier;
  if (!AskYesNo("Do you wish to remove the Docuvelle Server Software?")) return ExitStatus::kCancelled;

  platform::RegistryKey key;
  if (int error = platform::RegistryKey::Open(kServerKey, &key)) {
    reportRegistryError("RegOpenKeyEx failed.", error);
    return Failed();
  }
  platform::RegistryValue value;
  if (int error = key.Query("MainPath", kValueBufferSize, &value)) {
    reportRegistryError("RegQueryValueEx MainPath failed.", error);
    return Failed();
  }
  std::string mainFolder(value.data.begin(), value.data.end());
  mainFolder = mainFolder.substr(0, mainFolder.find('\0'));
  const std::string gsFolder = QueryText(key, "GSPath").value_or("");

  // A server that runs as the service is stopped the way the init system
  // stops it; one started otherwise still has to be shut down by hand.
  StartupService::Stop();
  if (ServerRunning(mainFolder)) {
    reportSystemError("You must shut down Docuvelle before attempting to un-install", 0);
    return Failed();
  }
  copier.loadCopiedList(mainFolder);
  if (!ListReadWhole(copier, mainFolder)) return Failed();
  // Looked at before the listed files go: the list and the files are the
  // record of what the earlier installer copied.
  EarlierInterpreterCopy earlierCopy = EarlierInterpreterCopy::Find(mainFolder, gsFolder, Globals().systemFolder);
  if (!AllDeleted(copier, mainFolder)) return Failed();
  earlierCopy.Remove();

  platform::RegistryKey::DeleteKey(kServerKey);
  platform::RegistryKey::DeleteKey(kProductKey);
  platform::RegistryKey::DeleteKey(kUninstallKey);

  RemoveShortcuts(mainFolder);
  showMessage("The un-install succeded.");
  return ExitStatus::kSuccess;
}
