#include "server/search/ChildConversions.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/ChildProcess.h"
#include "server/search/ConversionChild.h"
#include "server/search/PrivateFolder.h"
#include "server/shell/ServerLog.h"
#include "server/shell/ServerSettings.h"

struct ChildConversions::Job {
  explicit Job(PrivateFolder&& privateFolder) : folder(std::move(privateFolder)) {}
  PrivateFolder folder;
  std::string documentPath;
  std::string outputPath;
  Done done;
  platform::ChildProcess child;
};

ChildConversions::ChildConversions(std::string program) : program_(std::move(program)) {}

// Children still running are killed: a stopping server answers nobody.
ChildConversions::~ChildConversions() = default;

namespace {

platform::ChildLimits LimitsFromSettings() {
  const ServerSettings& settings = Settings();
  platform::ChildLimits limits;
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

}  // namespace

bool ChildConversions::Start(const std::string& documentPath, const std::string& device,
                             const std::string& outputName, Done done) {
  if (Running() >= Settings().MaxConversions) {
    LogMessage(1, "ChildConversions::Start() - %d conversions are running; %s is refused.", Running(),
               documentPath.c_str());
    return false;
  }
  std::optional<PrivateFolder> folder = PrivateFolder::Make();
  if (!folder) return false;
  auto job = std::make_unique<Job>(std::move(*folder));
  job->documentPath = documentPath;
  job->outputPath = job->folder.Path() + "/" + outputName;
  job->done = std::move(done);
  Job* raw = job.get();
  const std::vector<std::string> args{program_, kConvertSwitch, Settings().GSPath, device, documentPath, job->outputPath};
  // The interpreter's own temporary files go to the private folder too.
  const std::vector<std::string> environment{"TMPDIR=" + job->folder.Path()};
  if (!job->child.Start(program_, args, environment, LimitsFromSettings(),
                        [this, raw](const platform::ChildProcess::Outcome& outcome) {
                          if (!outcome.exited || outcome.exitStatus != 0) {
                            LogMessage(0, "ChildConversions - conversion of %s ended %s%s.", raw->documentPath.c_str(),
                                       outcome.timedOut ? "at its time limit" : outcome.exited ? "with a failure" : "by signal ",
                                       !outcome.timedOut && !outcome.exited ? strsignal(outcome.signal) : "");
                          }
                          const bool converted = outcome.exited && outcome.exitStatus == 0 &&
                                                 std::filesystem::exists(raw->outputPath);
                          raw->done(converted, raw->outputPath);
                          Finished(raw);
                        })) {
    LogMessage(0, "ChildConversions::Start() - the conversion process could not be started: %s", std::strerror(errno));
    return false;
  }
  jobs_.push_back(std::move(job));
  return true;
}

// After its result was handed over the job goes, and its private folder
// with it (the notification that is running keeps its own hold on what it
// needs).
void ChildConversions::Finished(Job* job) {
  jobs_.remove_if([job](const std::unique_ptr<Job>& running) { return running.get() == job; });
}
