// A program started as a child process with resource limits, waited for on
// the message loop without blocking it, and ended when it runs too long.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct ChildLimits {
  std::chrono::seconds wallClock{60};
  unsigned long cpuSeconds = 60;
  unsigned long long addressSpaceBytes = 0;  // 0: no limit
  unsigned long long fileSizeBytes = 0;      // 0: no limit
};

class ChildProcess {
 public:
  // How the child ended: its exit status, or the signal that ended it;
  // timedOut when the wall-clock limit ended it.
  struct Outcome {
    bool exited = false;
    int exitStatus = -1;
    int signal = 0;
    bool timedOut = false;
  };

  ChildProcess() = default;
  // Kills a child that still runs and reaps it.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Starts program with the arguments (argv[0] included) and the extra
  // environment entries ("NAME=value"), in the current folder, its
  // descriptors beyond standard input, output and error closed, under the
  // limits. done runs on the message loop when the child has ended. False,
  // with errno set, when it could not be started.
  bool Start(const std::string& program, const std::vector<std::string>& args,
             const std::vector<std::string>& extraEnvironment, const ChildLimits& limits,
             std::function<void(const Outcome&)> done);

  pid_t Pid() const { return pid_; }

  // The same start, for a thread that has nothing else to do meanwhile:
  // waits here for the child's end (killing it at the wall-clock limit)
  // instead of on the message loop. None, with errno set, when it could
  // not be started.
  static std::optional<Outcome> RunToEnd(const std::string& program, const std::vector<std::string>& args,
                                         const std::vector<std::string>& extraEnvironment,
                                         const ChildLimits& limits);

 private:
  struct Watch;

  pid_t pid_ = -1;
  std::shared_ptr<Watch> watch_;
};

// The program file of the running process.
std::string OwnProgramPath();

}  // namespace platform
