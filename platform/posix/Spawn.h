// What every program start with posix_spawn needs: the argument vector in
// the form it takes, and the wait for the child's end.
#pragma once

#include <sys/types.h>
#include <sys/wait.h>

#include <cerrno>
#include <string>
#include <vector>

namespace platform {

// Pointers into args, ending with the null pointer; valid while args lives.
inline std::vector<char*> ArgumentPointers(const std::vector<std::string>& args) {
  std::vector<char*> pointers;
  for (const std::string& arg : args) pointers.push_back(const_cast<char*>(arg.c_str()));
  pointers.push_back(nullptr);
  return pointers;
}

// Waits for the child (going on after interruptions): its wait status, or
// -1 when it cannot be waited for.
inline int WaitForChild(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return status;
}

}  // namespace platform
