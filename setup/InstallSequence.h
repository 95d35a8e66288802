// The installation: asks for the folders and the port, copies the
// distribution, writes the server's configuration and the uninstall entry,
// adds the shortcuts, records the installed files and offers a restart
// when a file in use could only be replaced by one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/Registry.h"
#include "setup/CInstallDlg.h"
#include "setup/FileCopier.h"

void runInstall();

class InstallSequence {
 public:
  InstallSequence();
  void Run();

 private:
  // How an attempt (from opening the Server key on) ends.
  enum class Outcome { kRetry, kEnd, kFailure, kSuccess };

  Outcome Attempt();
  bool ReloadPreviousEntries();
  Outcome CancelledDialog();
  Outcome RefusedFolders();
  bool CopyDistribution();
  bool CopyPhase(const std::string& destination, const char* failureFormat,
                 const std::vector<std::string>& files);
  bool WriteServerValues();
  bool WriteUninstallEntry();
  void AddShortcuts();
  void Finish();
  void FailurePath();
  void DeleteCreatedServerKey();

  FileCopier copier_;
  CInstallDlg dialog_;
  std::uint32_t fileIdToCarry_ = 1;
  std::optional<platform::RegistryKey> openKey_;
  bool keyCreated_ = false;
  // The configuration was written: a failure from here on removes it even
  // when no key is open any more.
  bool serverValuesWritten_ = false;
  std::string webdocsFolder_;
};
