// Runs a program and hands its standard output and standard error to the
// caller as they arrive, for a program that passes another's messages on.
// Meanwhile a SIGTERM to the caller (a scheduler cancelling its job) is
// passed on to the program.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Where one of the program's output streams goes: bytes as they arrive
// (never empty), then end once when the program has closed the stream.
struct OutputStream {
  std::function<void(std::string_view)> bytes;
  std::function<void()> end;
};

struct CapturedRun {
  int startError = 0;  // errno when the program could not be started
  bool exited = false;
  int exitStatus = -1;
  int signal = 0;
  bool terminated = false;  // a SIGTERM reached the caller while it ran
};

// Runs the program file (not looked up on the PATH; args[0] is its name as
// it sees it) with the caller's environment and standard input until it
// ends. It starts with the default handling of SIGTERM and SIGPIPE,
// whatever the caller's were.
CapturedRun RunCapturingOutput(const std::string& program, const std::vector<std::string>& args,
                               const OutputStream& output, const OutputStream& errors);

}  // namespace platform
