#include "printing/SubmitRunner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "platform/FileHandle.h"
#include "printing/LineRelay.h"

extern char** environ;

namespace printing {

namespace {

volatile sig_atomic_t runningChild = 0;
volatile sig_atomic_t terminateRequested = 0;

void PassTerminationOn(int) {
  terminateRequested = 1;
  if (runningChild > 0) ::kill(runningChild, SIGTERM);
}

// The handler lives while the child runs; the backend's own disposition
// comes back afterwards.
class TerminationForwarding {
 public:
  TerminationForwarding() {
    struct sigaction action {};
    action.sa_handler = PassTerminationOn;
    ::sigemptyset(&action.sa_mask);
    ::sigaction(SIGTERM, &action, &previous_);
  }
  ~TerminationForwarding() { ::sigaction(SIGTERM, &previous_, nullptr); }
  TerminationForwarding(const TerminationForwarding&) = delete;
  TerminationForwarding& operator=(const TerminationForwarding&) = delete;

 private:
  struct sigaction previous_ {};
};

// Reads both pipes until the child has closed them, line by line into the
// relays.
void RelayUntilClosed(int outFd, LineRelay& outRelay, int errFd, LineRelay& errRelay) {
  std::array<pollfd, 2> fds{pollfd{outFd, POLLIN, 0}, pollfd{errFd, POLLIN, 0}};
  std::array<LineRelay*, 2> relays{&outRelay, &errRelay};
  std::array<char, 4096> buffer;
  while (fds[0].fd >= 0 || fds[1].fd >= 0) {
    if (::poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    for (std::size_t i = 0; i < fds.size(); ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      const ssize_t got = ::read(fds[i].fd, buffer.data(), buffer.size());
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) {
        relays[i]->Finish();
        fds[i].fd = -1;
        continue;
      }
      relays[i]->Feed(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
    }
  }
}

int WaitFor(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return status;
}

}  // namespace

SubmitRunner::Outcome SubmitRunner::Run(const std::string& program, const std::vector<std::string>& args,
                                        int relayFd) {
  Outcome outcome;
  int outPipe[2];
  int errPipe[2];
  if (::pipe2(outPipe, O_CLOEXEC) != 0) {
    outcome.startError = errno;
    return outcome;
  }
  platform::FileHandle outRead(outPipe[0]), outWrite(outPipe[1]);
  if (::pipe2(errPipe, O_CLOEXEC) != 0) {
    outcome.startError = errno;
    return outcome;
  }
  platform::FileHandle errRead(errPipe[0]), errWrite(errPipe[1]);

  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_adddup2(&actions, outWrite.Get(), STDOUT_FILENO);
  ::posix_spawn_file_actions_adddup2(&actions, errWrite.Get(), STDERR_FILENO);
  // The program starts with the default handling of the signals the
  // backend changes, whatever the scheduler left ignored.
  posix_spawnattr_t attributes;
  ::posix_spawnattr_init(&attributes);
  sigset_t defaults;
  ::sigemptyset(&defaults);
  ::sigaddset(&defaults, SIGTERM);
  ::sigaddset(&defaults, SIGPIPE);
  ::posix_spawnattr_setsigdefault(&attributes, &defaults);
  ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  const TerminationForwarding forwarding;
  terminateRequested = 0;
  pid_t pid = -1;
  const int spawnError = ::posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
  ::posix_spawn_file_actions_destroy(&actions);
  ::posix_spawnattr_destroy(&attributes);
  if (spawnError != 0) {
    outcome.startError = spawnError;
    return outcome;
  }
  runningChild = pid;
  // A termination that came before the child's pid was known.
  if (terminateRequested != 0) ::kill(pid, SIGTERM);
  outWrite.Reset();
  errWrite.Reset();

  LineRelay outRelay("INFO: ", relayFd);
  LineRelay errRelay("ERROR: ", relayFd);
  RelayUntilClosed(outRead.Get(), outRelay, errRead.Get(), errRelay);
  const int status = WaitFor(pid);
  runningChild = 0;

  outcome.exited = status >= 0 && WIFEXITED(status);
  outcome.exitStatus = outcome.exited ? WEXITSTATUS(status) : -1;
  outcome.signal = status >= 0 && WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  outcome.terminated = terminateRequested != 0;
  return outcome;
}

}  // namespace printing
