#include "submit/WatchFolder.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/DurableFile.h"
#include "platform/FileHandle.h"
#include "submit/Submitter.h"

namespace fs = std::filesystem;

namespace {

// Room for many events at once; the kernel never splits one.
constexpr std::size_t kEventBufferBytes = 64 * 1024;

bool IsRegularFile(const std::string& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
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
  std::error_code ignored;
  if (!fs::exists(fs::path(folder) / name, ignored)) return name;
  const fs::path plain(name);
  const std::string stem = plain.stem().string();
  const std::string extension = plain.extension().string();
  for (int number = 2;; ++number) {
    const std::string candidate = stem + " (" + std::to_string(number) + ")" + extension;
    if (!fs::exists(fs::path(folder) / candidate, ignored)) return candidate;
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
  ::unlink((sending + kStoredSuffix).c_str());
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
  if (!Candidate(name) || !IsRegularFile(Path(name))) return;
  const std::string sending = Path(kSendingFolder) + "/" + name;
  // A name still in .sending/ is one in hand or left by a crash: wait for
  // it to move on before taking the next file of that name.
  std::error_code ignored;
  if (fs::exists(sending, ignored)) return;
  if (::rename(Path(name).c_str(), sending.c_str()) != 0) return;  // taken meanwhile
  Submit(name);
}

void WatchFolder::Recover() {
  std::error_code error;
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(Path(kSendingFolder), error)) {
    const std::string name = entry.path().filename().string();
    if (!name.ends_with(kStoredSuffix)) names.push_back(name);
  }
  for (const std::string& name : names) {
    if (fs::exists(Path(kSendingFolder) + "/" + name + kStoredSuffix, error)) {
      FileAway(name, kDoneFolder, "");
    } else {
      Submit(name);
    }
  }
}

void WatchFolder::ScanExisting() {
  std::error_code error;
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder_, error)) {
    names.push_back(entry.path().filename().string());
  }
  for (const std::string& name : names) Handle(name);
}

int WatchFolder::Run() {
  if (!Prepare()) return 1;
  // The stop signals are read from a descriptor between files, so a file
  // in hand is always finished and filed away.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  ::sigprocmask(SIG_BLOCK, &stopSignals, nullptr);
  platform::FileHandle signals(::signalfd(-1, &stopSignals, SFD_CLOEXEC | SFD_NONBLOCK));
  platform::FileHandle watch(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK));
  if (signals.Get() < 0 || watch.Get() < 0 ||
      ::inotify_add_watch(watch.Get(), folder_.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO | IN_ONLYDIR) < 0) {
    std::fprintf(stderr, "docuvelle-submit: cannot watch %s: %s\n", folder_.c_str(), std::strerror(errno));
    return 1;
  }
  // Watching starts before the scan, so a file that arrives meanwhile is
  // seen by one or the other (or both: the second finds it gone).
  Recover();
  ScanExisting();
  std::vector<char> buffer(kEventBufferBytes);
  while (true) {
    pollfd ready[2] = {{signals.Get(), POLLIN, 0}, {watch.Get(), POLLIN, 0}};
    if (::poll(ready, 2, -1) < 0 && errno != EINTR) break;
    if (ready[0].revents & POLLIN) break;
    if (!(ready[1].revents & POLLIN)) continue;
    const ssize_t length = ::read(watch.Get(), buffer.data(), buffer.size());
    if (length <= 0) continue;
    std::vector<std::string> names;
    for (ssize_t at = 0; at < length;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + at);
      if (event->len > 0) names.emplace_back(event->name);
      if (event->mask & IN_Q_OVERFLOW) names.emplace_back();  // lost events: look at everything
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
    for (const std::string& name : names) {
      if (name.empty()) ScanExisting();
      else Handle(name);
      pollfd stop{signals.Get(), POLLIN, 0};
      if (::poll(&stop, 1, 0) > 0) return 0;
    }
  }
  return 0;
}
