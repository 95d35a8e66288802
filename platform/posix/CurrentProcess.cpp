/*
 * Wraps the process's working folder and standard streams in small POSIX calls; the
 * error-returning ones give 0 or the errno of the failing call.
 */
#include "platform/CurrentProcess.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

static_assert(kStandardErrorFd == STDERR_FILENO);

int ChangeFolder(const std::string& folder) { return ::chdir(folder.c_str()) == 0 ? 0 : errno; }

bool StandardErrorIsTerminal() { return ::isatty(STDERR_FILENO) != 0; }

void DiscardStandardOutput() {
  const int nothing = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (nothing < 0) return;
  ::dup2(nothing, STDOUT_FILENO);
  // When stdout was closed, open can return descriptor 1 itself; dup2 then does nothing, and
  // closing it would undo the redirection.
  if (nothing != STDOUT_FILENO) ::close(nothing);
}

}  // namespace platform
