#include "setup/InstallSequence.h"

#include <algorithm>
#include <cerrno>
#include <optional>

#include "setup/CopyLists.h"
#include "setup/FileCopyException.h"
#include "setup/FolderCheck.h"
#include "setup/FrameworkBox.h"
#include "setup/GhostscriptFiles.h"
#include "setup/Messages.h"
#include "setup/RegistryKeys.h"
#include "setup/RegistryText.h"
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

// The registry's failures carry their error as the result.
void ReportRegistryError(const char* text, int error) {
  reportRegistryError(text, error);
  if (IsPermissionError(error)) {
    showMessage("The registry file [%s] cannot be written. %s", platform::RegistryFilePath().c_str(),
                systemErrorText(error).c_str());
  }
}

}  // namespace

ExitStatus runInstall() { return InstallSequence().Run(); }

InstallSequence::InstallSequence() { Globals().ghostscriptFolder.clear(); }

ExitStatus InstallSequence::Run() {
  if (!AskYesNo(kInstallQuestion)) return ExitStatus::kCancelled;
  for (;;) {
    switch (Attempt()) {
      case Outcome::kRetry: continue;
      case Outcome::kEnd: return ExitStatus::kCancelled;
      case Outcome::kSuccess: Finish(); return ExitStatus::kSuccess;
      case Outcome::kFailure: FailurePath(); return ExitStatus::kFailed;
    }
  }
}

InstallSequence::Outcome InstallSequence::Attempt() {
  keyCreated_ = false;
  previousValues_.Forget();
  earlierCopy_ = EarlierInterpreterCopy();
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
  if (!MainFolderFitsList() || !checkAndCreateFolder(dialog_.mainFolder, true) ||
      !checkAndCreateFolder(dialog_.dataFolder, true)) {
    return RefusedFolders();
  }
  webdocsFolder_ = dialog_.mainFolder + "/" + kWebdocsFolderName;
  if (!CopyDistribution()) return Outcome::kFailure;
  if (!WriteServerValues()) return Outcome::kFailure;
  if (!WriteUninstallEntry()) return Outcome::kFailure;
  AddShortcuts();
  copier_.saveCopiedList(dialog_.mainFolder);
  earlierCopy_.Remove();
  return Outcome::kSuccess;
}

bool InstallSequence::ReloadPreviousEntries() {
  const platform::RegistryKey& key = *openKey_;
  std::optional<std::string> main = QueryText(key, "MainPath");
  if (main) dialog_.mainFolder = *main;
  if (std::optional<std::string> data = QueryText(key, "DataPath")) dialog_.dataFolder = *data;
  if (std::optional<std::uint32_t> port = QueryNumber(key, "PortNumber")) dialog_.port = *port;
  if (std::optional<std::uint32_t> fileId = QueryNumber(key, "FileId")) fileIdToCarry_ = *fileId;
  // The configuration as found tells what an earlier installer copied.
  std::optional<std::string> gs = QueryText(key, "GSPath");
  if (main && gs) earlierCopy_ = EarlierInterpreterCopy::Find(*main, *gs, Globals().systemFolder);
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

// Every installed file is recorded in the list file, whose lines are read
// back with a buffer of fixed size; a main folder that would give a longer
// path is refused now rather than leave files behind at the removal.
bool InstallSequence::MainFolderFitsList() const {
  for (const std::string& path : InstalledPaths(dialog_.mainFolder)) {
    if (!FileCopier::FitsCopiedList(path)) {
      showMessage("The install directory [%s] is too long: the installed file [%s] would get a path of %zu characters, "
                  "and the list of installed files holds paths of at most %zu.",
                  dialog_.mainFolder.c_str(), path.c_str(), path.size(), FileCopier::MaxListedPath());
      return false;
    }
  }
  return true;
}

// A phase: its FileCopyException, from a copy or from a check of the
// system's interpreter, is shown with the phase's message.
bool InstallSequence::RunPhase(const char* failureFormat, const std::function<void()>& phase) {
  try {
    phase();
  } catch (const FileCopyException& failure) {
    showMessage(failureFormat, failure.what());
    return false;
  }
  return true;
}

bool InstallSequence::CopyPhase(const std::string& destination, const char* failureFormat,
                                const std::vector<std::string>& files) {
  copier_.SetSourceFolder(".");
  copier_.SetDestinationFolder(destination);
  return RunPhase(failureFormat, [&] {
    for (const std::string& name : files) copier_.copyFile(name);
  });
}

bool InstallSequence::CopyDistribution() {
  // The interpreter is the system's: phase 1 checks its library and
  // nothing is ever written to the system folder.
  if (!RunPhase("Error copying ghostscript dll. %s", [this] { interpreter_.CheckLibrary(); })) {
    return false;
  }
  if (!CopyPhase(dialog_.mainFolder, "Error Docuvelle files. %s", Phase2Files())) return false;
  if (!checkAndCreateFolder(webdocsFolder_, false)) return false;
  if (!CopyPhase(webdocsFolder_, "Error copying webdocs files. %s", Phase3Files())) return false;
  return RunPhase("Error copying Microsoft Foundation Class dlls. %s", [this] { checkGhostscriptFiles(interpreter_); });
}

bool InstallSequence::WriteServerValues() {
  platform::RegistryKey& key = *openKey_;
  PreviousValues& values = previousValues_;
  auto failed = [](int error, const char* text) {
    if (error != 0) ReportRegistryError(text, error);
    return error != 0;
  };
  // In this order; the first failure ends the writing.
  if (failed(values.SetString(key, "MainPath", dialog_.mainFolder), "RegSetValue MainPath failed.")) return false;
  if (failed(values.SetString(key, "GSPath", Globals().ghostscriptFolder), "RegSetValue GSPath failed.")) return false;
  if (failed(values.SetDword(key, "PortNumber", dialog_.port), "RegSetValueEx PortNumber failed.")) return false;
  if (failed(values.SetString(key, "DataPath", dialog_.dataFolder), "RegSetValue DataPath failed.")) return false;
  // A running server may have handed out ids since the value was read
  // before the dialog: the counter never goes back, or ids would be reused.
  if (std::optional<std::uint32_t> current = QueryNumber(key, "FileId")) {
    fileIdToCarry_ = std::max(fileIdToCarry_, *current);
  }
  if (failed(values.SetDword(key, "FileId", fileIdToCarry_), "RegSetValueEx FileId failed.")) return false;
  // Only a key this attempt created marks the server's first start.
  if (keyCreated_ && failed(values.SetDword(key, "FirstTime", 1), "RegSetValueEx FirstTime failed.")) return false;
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
  if (int error = previousValues_.SetString(key, "DisplayName", "Docuvelle Server")) {
    ReportRegistryError("RegSetValue appName failed.", error);
    return false;
  }
  if (int error = previousValues_.SetString(key, "UninstallString", dialog_.mainFolder + "/Setup -uninstall")) {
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
  openKey_.reset();
  // A re-installation that fails keeps the earlier configuration: what the
  // attempt overwrote is put back, the FileId above all, and the earlier
  // installation's interpreter copy stays with the GSPath that names it.
  // A key the attempt created goes with it.
  previousValues_.Restore();
  if (keyCreated_) {
    platform::RegistryKey::DeleteKey(kServerKey);
    platform::RegistryKey::DeleteKey(kProductKey);
  }
  copier_.deleteCopiedFiles();
  showMessage("The install failed.");
}
