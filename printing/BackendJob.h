// One job as the scheduler hands it to a backend: the arguments job-id,
// user, title, copies and options, then the file to print, or none when
// the job comes on standard input (it then passed through filters).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace printing {

struct BackendJob {
  std::string id;
  std::string user;
  std::string title;
  std::string copies;
  std::string options;
  std::optional<std::string> file;

  // The job of a backend command line (argv[0] included), or none when it
  // does not hold five or six arguments.
  static std::optional<BackendJob> FromArguments(const std::vector<std::string>& args);
};

}  // namespace printing
