#include "setup/InstallSequence.h"

#include <cerrno>
#include <algorithm>
#include <cstring>

#include "setup/CopyLists.h"
#include "setup/FileCopyException.h"
#include "setup/FolderCheck.h"
#include "setup/FrameworkBox.h"
#include "setup/GhostscriptFiles.h"
#include "setup/Messages.h"
#include "setup/RegistryKeys.h"
#include "setup/RestartComputer.h"
#include "setup/SetupGlobals.h"
#include "setup/ShortcutManager.h"

namespace {

constexpr char kInstallQuestion[] =
    "Do you wish to install the Docuvelle Server Software? (Please shutdown all other applications before "
    "continuing)";
constexpr char kReinstallQuestion[] =
    "A previous installation of Docuvelle was detected in the registry. Do you wish to re-install the Docuvelle "
    "Server Software?";

// The registry's failures carry their error as the result; the reports
// show the last system error, so it is made that one.
void ReportRegistryError(const char* text, int error) {
  errno = error;
  reportSystemError(text, 0);
}

std::optional<std::string> QueryText(const platform::RegistryKey& key, const char* name) {
  platform::RegistryValue value;
  if (key.Query(name, kValueBufferSize, &value) != 0) return std::nullopt;
  std::string text(value.data.begin(), value.data.end());
  return text.substr(0, text.find('\0'));
}

// A number is the first four bytes of the data, whatever the value's type.
std::optional<std::uint32_t> QueryNumber(const platform::RegistryKey& key, const char* name) {
  platform::RegistryValue value;
  if (key.Query(name, kValueBufferSize, &value) != 0) return std::nullopt;
  unsigned char bytes[4] = {0, 0, 0, 0};
  std::memcpy(bytes, value.data.data(), std::min<std::size_t>(value.data.size(), sizeof bytes));
  return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
         static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

}  // namespace

void runInstall() { InstallSequence().Run(); }

InstallSequence::InstallSequence() { Globals().ghostscriptFolder.clear(); }

void InstallSequence::Run() {
  if (!AskYesNo(kInstallQuestion)) return;
  for (;;) {
    switch (Attempt()) {
      case Outcome::kRetry: continue;
      case Outcome::kEnd: return;
      case Outcome::kSuccess: Finish(); return;
      case Outcome::kFailure: FailurePath(); return;
    }
  }
}

InstallSequence::Outcome InstallSequence::Attempt() {
  platform::RegistryKey key;
  bool created = false;
  if (int error = platform::RegistryKey::Create(kServerKey, &key, &created)) {
    ReportRegistryError("RegCreateKeyEx failed.", error);
    return Outcome::kFailure;
  }
  openKey_ = key;
  keyCreated_ = created;

  if (!created) {
    if (!AskYesNo(kReinstallQuestion)) {
      openKey_.reset();
      return Outcome::kEnd;
    }
    ReloadPreviousEntries();
  }
  if (dialog_.DoModal() != CInstallDlg::IDOK) return CancelledDialog();
  if (!checkAndCreateFolder(dialog_.mainFolder, true) || !checkAndCreateFolder(dialog_.dataFolder, true)) {
    return RefusedFolders();
  }
  webdocsFolder_ = dialog_.mainFolder + "/webdocs";
  if (!CopyDistribution()) return Outcome::kFailure;
  if (!WriteServerValues()) return Outcome::kFailure;
  if (!WriteUninstallEntry()) return Outcome::kFailure;
  AddShortcuts();
  copier_.saveCopiedList(dialog_.mainFolder);
  return Outcome::kSuccess;
}

bool InstallSequence::ReloadPreviousEntries() {
  const platform::RegistryKey& key = *openKey_;
  if (std::optional<std::string> main = QueryText(key, "MainPath")) dialog_.mainFolder = *main;
  if (std::optional<std::string> data = QueryText(key, "DataPath")) dialog_.dataFolder = *data;
  if (std::optional<std::uint32_t> port = QueryNumber(key, "PortNumber")) dialog_.port = *port;
  if (std::optional<std::uint32_t> fileId = QueryNumber(key, "FileId")) fileIdToCarry_ = *fileId;
  return true;
}

void InstallSequence::DeleteCreatedServerKey() {
  openKey_.reset();
  if (keyCreated_) platform::RegistryKey::DeleteKey(kServerKey);
}

InstallSequence::Outcome InstallSequence::CancelledDialog() {
  DeleteCreatedServerKey();
  return AskYesNo(kInstallQuestion) ? Outcome::kRetry : Outcome::kEnd;
}

InstallSequence::Outcome InstallSequence::RefusedFolders() {
  DeleteCreatedServerKey();
  return Outcome::kRetry;
}

bool InstallSequence::CopyPhase(const std::string& destination, const char* failureFormat,
                                const std::vector<std::string>& files) {
  copier_.SetSourceFolder(".");
  copier_.SetDestinationFolder(destination);
  try {
    for (const std::string& name : files) copier_.copyFile(name);
  } catch (const FileCopyException& failure) {
    showMessage(failureFormat, failure.what());
    return false;
  }
  return true;
}

bool InstallSequence::CopyDistribution() {
  if (!CopyPhase(Globals().systemFolder, "Error copying ghostscript dll. %s", Phase1Files())) return false;
  // The interpreter library stays in the system folder: neither a rollback
  // nor a removal deletes it.
  copier_.ClearCopiedList();
  if (!CopyPhase(dialog_.mainFolder, "Error Docuvelle files. %s", Phase2Files())) return false;
  if (!checkAndCreateFolder(webdocsFolder_, false)) return false;
  if (!CopyPhase(webdocsFolder_, "Error copying webdocs files. %s", Phase3Files())) return false;
  try {
    return copyGhostscriptFiles(copier_, dialog_.mainFolder);
  } catch (const FileCopyException& failure) {
    showMessage("Error copying Microsoft Foundation Class dlls. %s", failure.what());
    return false;
  }
}

bool InstallSequence::WriteServerValues() {
  platform::RegistryKey& key = *openKey_;
  serverValuesWritten_ = true;
  auto failed = [](int error, const char* text) {
    if (error != 0) ReportRegistryError(text, error);
    return error != 0;
  };
  // In this order; the first failure ends the writing.
  if (failed(key.SetString("MainPath", dialog_.mainFolder), "RegSetValue MainPath failed.")) return false;
  if (failed(key.SetString("GSPath", Globals().ghostscriptFolder), "RegSetValue GSPath failed.")) return false;
  if (failed(key.SetDword("PortNumber", dialog_.port), "RegSetValueEx PortNumber failed.")) return false;
  if (failed(key.SetString("DataPath", dialog_.dataFolder), "RegSetValue DataPath failed.")) return false;
  if (failed(key.SetDword("FileId", fileIdToCarry_), "RegSetValueEx FileId failed.")) return false;
  // Only a key this attempt created marks the server's first start.
  if (keyCreated_ && failed(key.SetDword("FirstTime", 1), "RegSetValueEx FirstTime failed.")) return false;
  return true;
}

bool InstallSequence::WriteUninstallEntry() {
  openKey_.reset();
  platform::RegistryKey key;
  bool created = false;
  if (int error = platform::RegistryKey::Create(kUninstallKey, &key, &created)) {
    ReportRegistryError("RegCreateKeyEx failed.", error);
    return false;
  }
  openKey_ = key;
  if (int error = key.SetString("DisplayName", "Docuvelle Server")) {
    ReportRegistryError("RegSetValue appName failed.", error);
    return false;
  }
  if (int error = key.SetString("UninstallString", dialog_.mainFolder + "/Setup -uninstall")) {
    ReportRegistryError("RegSetValue uninstall string failed.", error);
    return false;
  }
  openKey_.reset();
  return true;
}

void InstallSequence::AddShortcuts() {
  ShortcutManager shortcuts;
  if (!shortcuts.addShortcut("Tarnwick Software", dialog_.mainFolder)) {
    showMessage("The installation failed to insert an entry into the Start Menu.");
  }
  if (!shortcuts.addStartup({dialog_.mainFolder, dialog_.dataFolder, dialog_.port})) {
    showMessage("The installation failed to insert an entry into the Start-Up Menu.");
  }
}

void InstallSequence::Finish() {
  if (copier_.RestartNeeded()) {
    if (AskYesNo("The install was successful. You must now reboot the computer. Reboot now?")) restartComputer();
    return;
  }
  ShowNotice("The installation was successful.");
}

void InstallSequence::FailurePath() {
  // The configuration goes with the failed attempt, on a re-installation
  // too (the earlier FileId included): a key that no longer matches the
  // installed files would only keep the server from starting.
  if (openKey_ || serverValuesWritten_) {
    openKey_.reset();
    platform::RegistryKey::DeleteKey(kServerKey);
    platform::RegistryKey::DeleteKey(kProductKey);
  }
  copier_.deleteCopiedFiles();
  showMessage("The install failed.");
}
