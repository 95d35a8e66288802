#include "submit/WatchFolder.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <vector>

#include "platform/DurableFile.h"
#include "platform/Files.h"
#include "platform/FolderWatch.h"
#include "submit/Submitter.h"

namespace fs = std::filesystem;

namespace {

// The name itself must be a file: a symbolic link is not submitted.
bool NamesRegularFile(const std::string& path) {
  platform::FileStatus status;
  return platform::LinkStatusOf(path, status) == 0 && status.kind == platform::FileKind::kRegular;
}

// Hidden files are editors' and our own bookkeeping, not submissions.
bool Candidate(const std::string& name) { return !name.empty() && name[0] != '.'; }

// A record that must survive a crash.
bool WriteDurably(const std::string& path, const std::string& text) {
  return platform::ReplaceFile(path, text, true) == 0;
}

}  // namespace

WatchFolder::WatchFolder(std::string folder, Submitter& submitter, std::string keywords)
    : folder_(std::move(folder)), submitter_(submitter), keywords_(std::move(keywords)) {
  while (folder_.size() > 1 && folder_.back() == '/') folder_.pop_back();
}

std::string WatchFolder::FreeName(const std::string& folder, const std::string& name) {
  if (!platform::Exists(folder + "/" + name)) return name;
  const fs::path plain(name);
  const std::string stem = plain.stem().string();
  const std::string extension = plain.extension().string();
  for (int number = 2;; ++number) {
    const std::string candidate = stem + " (" + std::to_string(number) + ")" + extension;
    if (!platform::Exists(folder + "/" + candidate)) return candidate;
  }
}

bool WatchFolder::Prepare() {
  for (const char* sub : {kDoneFolder, kFailedFolder, kSendingFolder}) {
    std::error_code error;
    fs::create_directories(Path(sub), error);
    if (error) {
      std::fprintf(stderr, "docuvelle-submit: cannot make %s: %s\n", Path(sub).c_str(), error.message().c_str());
      return false;
    }
  }
  return true;
}

void WatchFolder::FileAway(const std::string& name, const char* into, const std::string& reason) {
  const std::string sending = Path(kSendingFolder) + "/" + name;
  const std::string target = FreeName(Path(into), name);
  if (!reason.empty()) WriteDurably(Path(into) + "/" + target + kReasonSuffix, reason + "\n");
  const int error = platform::RenameWithoutReplacing(sending, Path(into) + "/" + target);
  if (error != 0) {
    std::fprintf(stderr, "docuvelle-submit: %s: cannot move it to %s: %s\n", name.c_str(), into, std::strerror(error));
    return;
  }
  platform::RemoveFile(sending + kStoredSuffix);
}

void WatchFolder::Submit(const std::string& name) {
  const SubmitOutcome outcome = submitter_.SubmitFile(Path(kSendingFolder) + "/" + name, "", keywords_);
  if (!outcome.stored) {
    std::fprintf(stderr, "docuvelle-submit: %s: %s\n", name.c_str(), outcome.failure.c_str());
    FileAway(name, kFailedFolder, outcome.failure);
    return;
  }
  const std::string record = std::to_string(outcome.documentId) + " " + outcome.searchLink + "\n";
  WriteDurably(Path(kSendingFolder) + "/" + name + kStoredSuffix, record);
  std::printf("%s: document %d, %s\n", name.c_str(), outcome.documentId, outcome.searchLink.c_str());
  std::fflush(stdout);
  FileAway(name, kDoneFolder, "");
}

void WatchFolder::Handle(const std::string& name) {
  if (!Candidate(name) || !NamesRegularFile(Path(name))) return;
  const std::string sending = Path(kSendingFolder) + "/" + name;
  // A name still in .sending/ is one in hand or left by a crash: wait for
  // it to move on before taking the next file of that name.
  if (platform::Exists(sending)) return;
  if (platform::Rename(Path(name), sending) != 0) return;  // taken meanwhile
  Submit(name);
}

void WatchFolder::Recover() {
  std::vector<std::string> names;
  for (const std::string& name : platform::FolderEntries(Path(kSendingFolder)).value_or(std::vector<std::string>{})) {
    if (!name.ends_with(kStoredSuffix)) names.push_back(name);
  }
  for (const std::string& name : names) {
    if (platform::Exists(Path(kSendingFolder) + "/" + name + kStoredSuffix)) {
      FileAway(name, kDoneFolder, "");
    } else {
      Submit(name);
    }
  }
}

void WatchFolder::ScanExisting() {
  const std::vector<std::string> names = platform::FolderEntries(folder_).value_or(std::vector<std::string>{});
  for (const std::string& name : names) Handle(name);
}

int WatchFolder::Run() {
  if (!Prepare()) return 1;
  // The stop signals are read between files, so a file in hand is always
  // finished and filed away.
  platform::FolderWatch watch(folder_);
  if (watch.Error() != 0) {
    std::fprintf(stderr, "docuvelle-submit: cannot watch %s: %s\n", folder_.c_str(), std::strerror(watch.Error()));
    return 1;
  }
  // Watching starts before the scan, so a file that arrives meanwhile is
  // seen by one or the other (or both: the second finds it gone).
  Recover();
  ScanExisting();
  while (std::optional<std::vector<std::string>> names = watch.Next()) {
    for (const std::string& name : *names) {
      if (name.empty()) ScanExisting();  // lost events: look at everything
      else Handle(name);
      if (watch.StopRequested()) return 0;
    }
  }
  return 0;
}
