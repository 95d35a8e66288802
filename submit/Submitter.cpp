/*
 * Carries one file through a submission. SubmitFile reads the bytes from standard input or the
 * named path, has the converter produce titled and marked PostScript, and posts it through the
 * archive client. A failure at reading or converting returns an outcome with only failure set, and
 * nothing is posted.
 */
#include "submit/Submitter.h"

#include <cerrno>
#include <cstring>

#include "platform/CurrentProcess.h"
#include "platform/Files.h"

Submitter::Submitter(ServerAddress server, std::string program)
    : client_(std::move(server)), converter_(std::move(program)) {}

SubmitOutcome Submitter::SubmitFile(const std::string& path, const std::string& askedTitle,
                                    const std::string& keywords) {
  SubmitOutcome outcome;
  std::string bytes;
  const bool fromInput = path == "-";
  if (fromInput) {
    if (platform::ReadAll(platform::kStandardInputFd, bytes) != 0) {
      outcome.failure = "cannot read standard input";
      return outcome;
    }
  } else {
    std::optional<std::string> read = platform::ReadAll(path);
    if (!read) {
      outcome.failure = std::string("cannot read it: ") + std::strerror(errno);
      return outcome;
    }
    bytes = std::move(*read);
  }
  // Standard input has no file name, so "standard input" is the name the title falls back to.
  SubmissionRequest request{askedTitle, keywords, fromInput ? "standard input" : path};
  // Convert writes its reason straight into outcome.failure, so returning outcome on failure
  // carries that reason.
  std::optional<MarkedDocument> document = converter_.Convert(bytes, request, outcome.failure);
  if (!document) return outcome;
  return client_.Submit(document->title, document->postScript);
}
