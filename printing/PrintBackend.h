// The print backend for queues whose device is "docuvelle://host:port":
// every job printed to such a queue is filed in that archive by
// docuvelle-submit, which converts the job's PDF or PostScript exactly as
// it converts a file named on its command line, with the job's title as
// the document's title.
#pragma once

#include <string>
#include <vector>

#include "printing/BackendStatus.h"

namespace printing {

class PrintBackend {
 public:
  // Runs the backend for a command line (argv[0] included): without
  // arguments it lists the scheme it serves on standard output; with a job
  // it files the job. Messages for the scheduler go to standard error.
  static BackendStatus Run(const std::vector<std::string>& args);

  // The docuvelle-submit program to run: $DOCUVELLE_SUBMIT when set (an
  // administrator sets it with SetEnv in cups-files.conf), else the place
  // the package installs it.
  static std::string SubmitProgram();
};

}  // namespace printing
