// For the dispatcher's and the intake handler's tests: a temporary folder
// that is the current folder (the server log lands in it), with a data
// folder and a registry file that the settings and DOCUVELLE_REGISTRY point
// at while the sandbox lives.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "server/shell/ConfigStore.h"
#include "server/shell/ServerSettings.h"
#include "tests/support/TestSupport.h"

class DispatcherSandbox {
 public:
  // firstStart: the stores may be created; fileId: the next document id.
  DispatcherSandbox(bool firstStart, int fileId) {
    std::filesystem::create_directory(Data());
    testsupport::WriteRegistry(Registry(), kConfigKeyPath, {testsupport::RegValue::Dword("FileId", fileId)});
    ::setenv("DOCUVELLE_REGISTRY", Registry().c_str(), 1);
    Settings().DataPath = Data().string();
    Settings().firstTimePresent = firstStart;
    Settings().FileId = fileId;
  }
  ~DispatcherSandbox() { ::unsetenv("DOCUVELLE_REGISTRY"); }
  DispatcherSandbox(const DispatcherSandbox&) = delete;
  DispatcherSandbox& operator=(const DispatcherSandbox&) = delete;

  std::filesystem::path Data() const { return dir_.Path() / "data"; }
  std::filesystem::path Registry() const { return dir_.Path() / "registry.reg"; }
  std::string DataFile(const std::string& name) const { return (Data() / name).string(); }
  std::string Log() const { return dir_.Log(); }

  // Before the dispatcher starts: an entry file left from an earlier run
  // names a pipe, and the indexer thread waits at that first entry until
  // ReleaseIndexer, so documents queued meanwhile stay queued.
  void BlockIndexer() {
    testsupport::MakeFifo(Data() / "gate");
    testsupport::WriteFile(Data() / "1.q", DataFile("gate") + ",1");
    blocked_ = true;
  }
  void ReleaseIndexer() {
    if (blocked_) testsupport::ReleaseFifoReader(Data() / "gate");
    blocked_ = false;
  }

 private:
  testsupport::TempCurrentDir dir_;
  bool blocked_ = false;
};
