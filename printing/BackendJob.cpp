/*
 * Six arguments carry a job read from standard input, and a seventh names its file; args[0] is not
 * copied.
 */
#include "printing/BackendJob.h"

namespace printing {

std::optional<BackendJob> BackendJob::FromArguments(const std::vector<std::string>& args) {
  if (args.size() != 6 && args.size() != 7) return std::nullopt;
  BackendJob job{args[1], args[2], args[3], args[4], args[5], std::nullopt};
  if (args.size() == 7) job.file = args[6];
  return job;
}

}  // namespace printing
