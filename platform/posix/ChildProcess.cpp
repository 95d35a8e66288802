#include "platform/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <asio.hpp>
#include <cerrno>
#include <climits>
#include <filesystem>

#include "platform/MessageLoop.h"
#include "platform/posix/Spawn.h"

extern char** environ;

namespace platform {

namespace {

ChildProcess::Outcome OutcomeOf(int status, bool timedOut) {
  ChildProcess::Outcome outcome;
  outcome.exited = WIFEXITED(status);
  outcome.exitStatus = outcome.exited ? WEXITSTATUS(status) : -1;
  outcome.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  outcome.timedOut = timedOut;
  return outcome;
}

}  // namespace

// What waits for one child: a descriptor that becomes readable when the
// child ends, and the wall-clock timer.
struct ChildProcess::Watch {
  explicit Watch(asio::io_context& context) : exitWatch(context), timer(context) {}
  asio::posix::stream_descriptor exitWatch;
  asio::steady_timer timer;
  pid_t pid = -1;
  bool timedOut = false;
  bool finished = false;
  std::function<void(const Outcome&)> done;

  void Finish() {
    if (finished) return;
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) != pid) return;  // not ended yet
    finished = true;
    timer.cancel();
    asio::error_code ignored;
    exitWatch.close(ignored);
    if (done) done(OutcomeOf(status, timedOut));
  }
};

namespace {

void SetLimit(int resource, rlim_t value, rlim_t hardExtra = 0) {
  const rlimit limit{value, value + hardExtra};
  ::setrlimit(resource, &limit);
}

// In the child between fork and exec: only calls that are safe there.
[[noreturn]] void ExecChild(const char* program, char* const* argv, char* const* envp, const ChildLimits& limits) {
  ::close_range(3, UINT_MAX, 0);
  // The soft limit ends the child with SIGXCPU, which names the cause; the
  // hard one, a little later, with SIGKILL.
  SetLimit(RLIMIT_CPU, limits.cpuSeconds, 5);
  SetLimit(RLIMIT_CORE, 0);
  if (limits.addressSpaceBytes != 0) SetLimit(RLIMIT_AS, limits.addressSpaceBytes);
  if (limits.fileSizeBytes != 0) SetLimit(RLIMIT_FSIZE, limits.fileSizeBytes);
  // A file grown past its limit must fail the write, not end the child
  // before it can report.
  ::signal(SIGXFSZ, SIG_IGN);
  ::signal(SIGPIPE, SIG_DFL);
  ::execve(program, argv, envp);
  ::_exit(127);
}

}  // namespace

ChildProcess::~ChildProcess() {
  if (watch_ && !watch_->finished && pid_ > 0) {
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    watch_->finished = true;
  }
}

namespace {

// The argument and environment vectors of one start, kept alive (with
// args) until the exec.
struct ExecVectors {
  ExecVectors(const std::vector<std::string>& args, const std::vector<std::string>& extraEnvironment)
      : environment(extraEnvironment), argv(ArgumentPointers(args)) {
    for (char** entry = environ; *entry != nullptr; ++entry) environment.emplace_back(*entry);
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
  }
  std::vector<std::string> environment;
  std::vector<char*> argv;
  std::vector<char*> envp;
};

// Forks the child under the limits; its pid, or -1 with errno set.
pid_t ForkChild(const std::string& program, const std::vector<std::string>& args,
                const std::vector<std::string>& extraEnvironment, const ChildLimits& limits) {
  ExecVectors vectors(args, extraEnvironment);
  const pid_t pid = ::fork();
  if (pid == 0) ExecChild(program.c_str(), vectors.argv.data(), vectors.envp.data(), limits);
  return pid;
}

int OpenPidFd(pid_t pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); }

// Waits until the descriptor says the child ended, or the deadline passed.
// True when it ended.
bool WaitForEnd(int pidFd, std::chrono::steady_clock::time_point deadline) {
  while (true) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd watch{pidFd, POLLIN, 0};
    const int ready = ::poll(&watch, 1, static_cast<int>(std::min<long long>(left.count(), INT_MAX)));
    if (ready > 0) return true;
    if (ready < 0 && errno != EINTR) return false;
  }
}

}  // namespace

bool ChildProcess::Start(const std::string& program, const std::vector<std::string>& args,
                         const std::vector<std::string>& extraEnvironment, const ChildLimits& limits,
                         std::function<void(const Outcome&)> done) {
  const pid_t pid = ForkChild(program, args, extraEnvironment, limits);
  if (pid < 0) return false;

  pid_ = pid;
  auto& context = MessageLoop::Instance().Context();
  watch_ = std::make_shared<Watch>(context);
  watch_->pid = pid;
  watch_->done = std::move(done);
  const int pidFd = OpenPidFd(pid);
  if (pidFd < 0) {
    const int error = errno;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    watch_->finished = true;
    errno = error;
    return false;
  }
  watch_->exitWatch.assign(pidFd);
  std::weak_ptr<Watch> weak = watch_;
  watch_->exitWatch.async_wait(asio::posix::stream_descriptor::wait_read, [weak](const asio::error_code& error) {
    auto watch = weak.lock();
    if (!watch || error == asio::error::operation_aborted) return;
    watch->Finish();
  });
  watch_->timer.expires_after(limits.wallClock);
  watch_->timer.async_wait([weak](const asio::error_code& error) {
    auto watch = weak.lock();
    if (!watch || error || watch->finished) return;
    watch->timedOut = true;
    ::kill(watch->pid, SIGKILL);  // its end is reported through the descriptor
  });
  return true;
}

std::optional<ChildProcess::Outcome> ChildProcess::RunToEnd(const std::string& program,
                                                            const std::vector<std::string>& args,
                                                            const std::vector<std::string>& extraEnvironment,
                                                            const ChildLimits& limits) {
  const auto deadline = std::chrono::steady_clock::now() + limits.wallClock;
  const pid_t pid = ForkChild(program, args, extraEnvironment, limits);
  if (pid < 0) return std::nullopt;
  const int pidFd = OpenPidFd(pid);
  bool timedOut = false;
  if (pidFd < 0) {
    // Without the descriptor there is no bounded wait: the child goes.
    const int error = errno;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    errno = error;
    return std::nullopt;
  }
  if (!WaitForEnd(pidFd, deadline)) {
    timedOut = true;
    ::kill(pid, SIGKILL);
  }
  ::close(pidFd);
  return OutcomeOf(WaitForChild(pid), timedOut);
}

std::string OwnProgramPath() {
  std::error_code error;
  const std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : path.string();
}

}  // namespace platform
