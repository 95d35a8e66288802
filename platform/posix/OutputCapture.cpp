/*
 * Runs a program with its standard output and error going into two pipes and passes each chunk to
 * the caller's streams as it arrives. While the child runs, a SIGTERM to this process is passed on
 * to the child; afterwards the caller's own handler comes back. The outcome records the exit
 * status or terminating signal and whether termination was asked for.
 */
#include "platform/OutputCapture.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "platform/FileHandle.h"
#include "platform/posix/Spawn.h"

// The child gets the same environment as this process.
extern char** environ;

namespace platform {

namespace {

// Shared with the signal handler, hence volatile sig_atomic_t; runningChild is 0 while no child
// pid is known.
volatile sig_atomic_t runningChild = 0;
volatile sig_atomic_t terminateRequested = 0;

void PassTerminationOn(int) {
  terminateRequested = 1;
  if (runningChild > 0) ::kill(runningChild, SIGTERM);
}

// The handler lives while the child runs; the caller's own disposition
// comes back afterwards.
class TerminationForwarding {
 public:
  // No SA_RESTART, so a SIGTERM interrupts poll with EINTR, which ReadUntilClosed retries.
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

// Reads both pipes until the child has closed them.
void ReadUntilClosed(int outFd, const OutputStream& output, int errFd, const OutputStream& errors) {
  // A stream whose descriptor is set to -1 is dropped by poll, and the loop ends once both are.
  std::array<pollfd, 2> fds{pollfd{outFd, POLLIN, 0}, pollfd{errFd, POLLIN, 0}};
  std::array<const OutputStream*, 2> streams{&output, &errors};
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
      // End of file or a read error closes that stream: end() is called once and the pipe is no
      // longer polled.
      if (got <= 0) {
        streams[i]->end();
        fds[i].fd = -1;
        continue;
      }
      streams[i]->bytes(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
    }
  }
}

// Both ends of a pipe whose descriptors do not reach other programs.
struct Pipe {
  FileHandle read{-1};
  FileHandle write{-1};

  // O_CLOEXEC keeps the ends out of the child; the child's copies made by dup2 on descriptors 1
  // and 2 do not keep that flag and so survive the exec.
  int Open() {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return errno;
    read.Reset(ends[0]);
    write.Reset(ends[1]);
    return 0;
  }
};

// Starts the program with its output and error going into the pipes.
int Spawn(const std::string& program, const std::vector<std::string>& args, int outFd, int errFd, pid_t& pid) {
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_adddup2(&actions, outFd, STDOUT_FILENO);
  ::posix_spawn_file_actions_adddup2(&actions, errFd, STDERR_FILENO);
  posix_spawnattr_t attributes;
  ::posix_spawnattr_init(&attributes);
  // SIGTERM and SIGPIPE are set back to their default action in the child, so a caller that
  // ignores either does not pass that on.
  sigset_t defaults;
  ::sigemptyset(&defaults);
  ::sigaddset(&defaults, SIGTERM);
  ::sigaddset(&defaults, SIGPIPE);
  ::posix_spawnattr_setsigdefault(&attributes, &defaults);
  ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  std::vector<char*> argv = ArgumentPointers(args);
  const int error = ::posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
  ::posix_spawn_file_actions_destroy(&actions);
  ::posix_spawnattr_destroy(&attributes);
  return error;
}

}  // namespace

CapturedRun RunCapturingOutput(const std::string& program, const std::vector<std::string>& args,
                               const OutputStream& output, const OutputStream& errors) {
  CapturedRun outcome;
  Pipe out, err;
  // startError holds the first failure; later fields keep their defaults then.
  if ((outcome.startError = out.Open()) != 0 || (outcome.startError = err.Open()) != 0) return outcome;

  const TerminationForwarding forwarding;
  // Cleared only after the handler is in place, so a SIGTERM from here on is counted.
  terminateRequested = 0;
  pid_t pid = -1;
  if ((outcome.startError = Spawn(program, args, out.write.Get(), err.write.Get(), pid)) != 0) return outcome;
  runningChild = pid;
  // A termination that came before the child's pid was known.
  if (terminateRequested != 0) ::kill(pid, SIGTERM);
  // The parent's write ends must be closed; otherwise the pipes never reach end of file and the
  // reading would never finish.
  out.write.Reset();
  err.write.Reset();

  ReadUntilClosed(out.read.Get(), output, err.read.Get(), errors);
  // Waited for only after both pipes closed; a child that closes them early and keeps running
  // still blocks here.
  const int status = WaitForChild(pid);
  // Cleared before the handler can see a pid that may already be reused.
  runningChild = 0;

  // A negative status leaves the run counted as neither exited nor signalled, with exitStatus -1.
  outcome.exited = status >= 0 && WIFEXITED(status);
  outcome.exitStatus = outcome.exited ? WEXITSTATUS(status) : -1;
  outcome.signal = status >= 0 && WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  outcome.terminated = terminateRequested != 0;
  return outcome;
}

}  // namespace platform
