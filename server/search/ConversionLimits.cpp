/*
 * Turns the conversion settings into limits for a child process, describes how a failed child
 * ended for the log, and builds the argument list and environment that every conversion child
 * gets.
 */
#include "server/search/ConversionLimits.h"

#include <cstring>

#include "server/search/ConversionChild.h"
#include "server/shell/ServerSettings.h"

platform::ChildLimits ConversionLimits() {
  const ServerSettings& settings = Settings();
  platform::ChildLimits limits;
  // ConversionTimeLimit is taken in seconds.
  limits.wallClock = std::chrono::seconds(settings.ConversionTimeLimit);
  limits.cpuSeconds = static_cast<unsigned long>(settings.ConversionCpuLimit);
#if defined(__SANITIZE_ADDRESS__)
  // A sanitizer build reserves terabytes of address space for its shadow
  // memory; the processor, time and file limits still hold.
  limits.addressSpaceBytes = 0;
#else
  limits.addressSpaceBytes = settings.ConversionMemoryLimit;
#endif
  limits.fileSizeBytes = settings.ConversionOutputLimit;
  return limits;
}

std::string DescribeFailedEnd(const platform::ChildProcess::Outcome& outcome) {
  // This is checked first, so a time-out is reported as such whatever else the outcome records.
  if (outcome.timedOut) return "at its time limit";
  // Callers pass only failed ends, so an exit here had a non-zero status.
  if (outcome.exited) return "with a failure";
  // strsignal names the signal, for example "Segmentation fault" for SIGSEGV.
  return std::string("by signal ") + strsignal(outcome.signal);
}

ConversionCommand MakeConversionCommand(const std::string& program, const std::string& device,
                                        const std::string& documentPath, const std::string& outputPath,
                                        const std::string& privateFolder) {
  // The four arguments after the switch are the ones RunConversionChild expects; TMPDIR points the
  // child's temporary files to the private folder.
  return {{program, kConvertSwitch, Settings().GSPath, device, documentPath, outputPath}, {"TMPDIR=" + privateFolder}};
}
