#include "submit/Submitter.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

Submitter::Submitter(ServerAddress server, std::string program)
    : server_(server), client_(std::move(server)), converter_(std::move(program)) {}

namespace {

bool ReadAll(std::istream& in, std::string& bytes) {
  std::ostringstream all;
  all << in.rdbuf();
  bytes = all.str();
  return !in.bad();
}

}  // namespace

SubmitOutcome Submitter::SubmitFile(const std::string& path, const std::string& askedTitle,
                                    const std::string& keywords) {
  SubmitOutcome outcome;
  std::string bytes;
  const bool fromInput = path == "-";
  if (fromInput) {
    if (!ReadAll(std::cin, bytes)) {
      outcome.failure = "cannot read standard input";
      return outcome;
    }
  } else {
    std::ifstream file(path, std::ios::binary);
    if (!file || !ReadAll(file, bytes)) {
      outcome.failure = std::string("cannot read it: ") + std::strerror(errno);
      return outcome;
    }
  }
  SubmissionRequest request{askedTitle, keywords, fromInput ? "standard input" : path};
  std::optional<MarkedDocument> document = converter_.Convert(bytes, request, outcome.failure);
  if (!document) return outcome;
  return client_.Submit(document->title, document->postScript);
}
