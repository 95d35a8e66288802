// Runs docuvelle-submit for one job and passes what it prints on to the
// scheduler: its standard output (the document id and link) as "INFO: "
// lines, its standard error (why a document was not filed) as "ERROR: "
// lines. The job's data reaches it through the file named on its command
// line or through the standard input it shares with the backend.
#pragma once

#include <string>
#include <vector>

#include "platform/OutputCapture.h"

namespace printing {

class SubmitRunner {
 public:
  // How the program ended; terminated when the scheduler asked the
  // backend to stop meanwhile.
  using Outcome = platform::CapturedRun;

  // Runs the program (args[0] is its name as it sees it) until it ends,
  // relaying its output to relayFd. A SIGTERM to the backend (the job was
  // cancelled, or the scheduler stops) is passed on to the program.
  static Outcome Run(const std::string& program, const std::vector<std::string>& args, int relayFd);
};

}  // namespace printing
