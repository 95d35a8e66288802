// Watches a folder and submits every file that appears in it once the
// writer has closed it (or it was moved in), then files it away: into
// done/ when the archive stored it, into failed/ with NAME.reason.txt
// saying why otherwise. Files already there at start count as new.
//
// A file being submitted lies in .sending/; once the server has stored it,
// NAME.stored beside it records the document id before the file moves on.
// At a restart a file in .sending/ with that record only moves on; one
// without it is submitted again. So a file is never lost and never sent
// twice, except after a crash in the moment between the server's answer
// and the record reaching the disk: then it is sent again (at least once
// rather than perhaps never).
#pragma once

#include <string>

class Submitter;

class WatchFolder {
 public:
  static constexpr const char* kDoneFolder = "done";
  static constexpr const char* kFailedFolder = "failed";
  static constexpr const char* kSendingFolder = ".sending";
  static constexpr const char* kStoredSuffix = ".stored";
  static constexpr const char* kReasonSuffix = ".reason.txt";

  WatchFolder(std::string folder, Submitter& submitter, std::string keywords);

  // Until SIGTERM or SIGINT (which end it after the file in hand, status
  // 0); 1 when the folder cannot be watched.
  int Run();

  // A name in folder that is not taken yet: the name itself, else
  // "stem (2).ext", "stem (3).ext", ...
  static std::string FreeName(const std::string& folder, const std::string& name);

 private:
  bool Prepare();
  void Recover();
  void ScanExisting();
  // Claims the file by moving it into .sending/ (another event or a second
  // watcher may have taken it already), submits it and files it away.
  void Handle(const std::string& name);
  void Submit(const std::string& name);
  void FileAway(const std::string& name, const char* into, const std::string& reason);

  std::string Path(const std::string& sub) const { return folder_ + "/" + sub; }

  std::string folder_;
  Submitter& submitter_;
  std::string keywords_;
};
