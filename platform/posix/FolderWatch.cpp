/*
 * Waits for files to be finished in one folder, or for a stop signal, whichever comes first. The
 * constructor routes SIGINT and SIGTERM to a signalfd and sets up an inotify watch, keeping the
 * first errno in error_. Next waits on both, and StopRequested polls the signal descriptor without
 * waiting.
 */
#include "platform/FolderWatch.h"

#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace platform {

namespace {

// Room for many events at once; the kernel never splits one.
constexpr std::size_t kEventBufferBytes = 64 * 1024;

}  // namespace

FolderWatch::FolderWatch(const std::string& folder) : buffer_(kEventBufferBytes) {
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  ::sigprocmask(SIG_BLOCK, &stopSignals, nullptr);
  signals_.Reset(::signalfd(-1, &stopSignals, SFD_CLOEXEC | SFD_NONBLOCK));
  if (signals_.Get() < 0) {
    error_ = errno;
    return;
  }
  watch_.Reset(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK));
  // A name is reported only once a writer has closed it or it was moved in, never mid-write;
  // IN_ONLYDIR makes adding the watch fail when the path is no folder.
  constexpr std::uint32_t kComplete = IN_CLOSE_WRITE | IN_MOVED_TO | IN_ONLYDIR;
  if (watch_.Get() < 0 || ::inotify_add_watch(watch_.Get(), folder.c_str(), kComplete) < 0) {
    error_ = errno;
  }
}

std::optional<std::vector<std::string>> FolderWatch::Next() {
  pollfd ready[2] = {{signals_.Get(), POLLIN, 0}, {watch_.Get(), POLLIN, 0}};
  if (::poll(ready, 2, -1) < 0 && errno != EINTR) return std::nullopt;
  // A pending stop signal is never read here, so it stays pending and StopRequested keeps
  // answering true afterwards.
  if (ready[0].revents & POLLIN) return std::nullopt;
  std::vector<std::string> names;
  // Reached after EINTR, giving an empty list the caller can simply wait on again.
  if (!(ready[1].revents & POLLIN)) return names;
  const ssize_t length = ::read(watch_.Get(), buffer_.data(), buffer_.size());
  for (ssize_t at = 0; at < length;) {
    const auto* event = reinterpret_cast<const inotify_event*>(buffer_.data() + at);
    if (event->len > 0) names.emplace_back(event->name);
    // A queue overflow is marked by an empty name, which asks the caller to rescan since events
    // were lost.
    if (event->mask & IN_Q_OVERFLOW) names.emplace_back();
    at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
  }
  return names;
}

bool FolderWatch::StopRequested() const {
  pollfd stop{signals_.Get(), POLLIN, 0};
  return ::poll(&stop, 1, 0) > 0;
}

}  // namespace platform
