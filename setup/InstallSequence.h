// The installation: asks for the folders and the port, copies the
// distribution, writes the server's configuration and the uninstall entry,
// adds the shortcuts, records the installed files and offers a restart
// when a file in use could only be replaced by one.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/Registry.h"
#include "setup/CInstallDlg.h"
#include "setup/EarlierInterpreterCopy.h"
#include "setup/ExitStatus.h"
#include "setup/FileCopier.h"
#include "setup/PreviousValues.h"
#include "setup/SystemInterpreter.h"

ExitStatus runInstall();

class InstallSequence {
 public:
  InstallSequence();
  ExitStatus Run();

 private:
  // How an attempt (from opening the Server key on) ends.
  enum class Outcome { kRetry, kEnd, kFailure, kSuccess };

  Outcome Attempt();
  bool ReloadPreviousEntries();
  Outcome CancelledDialog();
  Outcome RefusedFolders();
  bool MainFolderFitsList() const;
  bool RunPhase(const char* failureFormat, const std::function<void()>& phase);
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
  SystemInterpreter interpreter_;
  std::uint32_t fileIdToCarry_ = 1;
  std::optional<platform::RegistryKey> openKey_;
  // This attempt created the Server key: a failure deletes it again.
  bool keyCreated_ = false;
  // What this attempt overwrote: a failure puts it back.
  PreviousValues previousValues_;
  // What an earlier installer copied outside the main folder, taken away
  // once this installation has succeeded.
  EarlierInterpreterCopy earlierCopy_;
  std::string webdocsFolder_;
};
