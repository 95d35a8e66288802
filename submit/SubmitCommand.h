// The command line's work: each file submitted in turn, the outcome printed
// per file (the document id and its search link, or what went wrong), a
// progress bar on a terminal when there are several files.
#pragma once

#include <string>

#include "submit/SubmitOptions.h"

class SubmitCommand {
 public:
  // program: the file of the running program (it converts in children of
  // itself). The exit status: 0 when every file was stored, 1 when any
  // failed, 2 for a command line that makes no sense.
  static int Run(const SubmitOptions& options, const std::string& program);

  // "[#####     ] 2/4": the bar for done of total files.
  static std::string ProgressBar(std::size_t done, std::size_t total, std::size_t width = 30);
};
