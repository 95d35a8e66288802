// One file from disk or standard input to the archive: read, converted
// into marked PostScript, posted. Used by the command line, the watched
// folder and other front ends alike.
#pragma once

#include <string>

#include "submit/ArchiveClient.h"
#include "submit/DocumentConverter.h"

class Submitter {
 public:
  // program: what runs the interpreter (see DocumentConverter).
  Submitter(ServerAddress server, std::string program);

  // path "-" reads standard input (its title falls back to "standard
  // input"). askedTitle may be empty.
  SubmitOutcome SubmitFile(const std::string& path, const std::string& askedTitle, const std::string& keywords);

 private:
  ArchiveClient client_;
  DocumentConverter converter_;
};
