/*
 * Runs a program to completion while each of its output streams is fed to its own line relay,
 * which writes tagged lines to relayFd.
 */
#include "printing/SubmitRunner.h"

#include "printing/LineRelay.h"

namespace printing {

SubmitRunner::Outcome SubmitRunner::Run(const std::string& program, const std::vector<std::string>& args,
                                        int relayFd) {
  LineRelay outRelay("INFO: ", relayFd);
  LineRelay errRelay("ERROR: ", relayFd);
  // The lambdas hold the relays by reference, which works because both relays are locals that
  // outlive RunCapturingOutput.
  const platform::OutputStream output{[&](std::string_view bytes) { outRelay.Feed(bytes); },
                                      [&] { outRelay.Finish(); }};
  const platform::OutputStream errors{[&](std::string_view bytes) { errRelay.Feed(bytes); },
                                      [&] { errRelay.Finish(); }};
  return platform::RunCapturingOutput(program, args, output, errors);
}

}  // namespace printing
