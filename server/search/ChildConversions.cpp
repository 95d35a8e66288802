/*
 * Runs each conversion as an asynchronous child process and keeps one Job per running child in
 * jobs_, whose size is the count Start compares with MaxConversions. Start makes a private folder,
 * builds the command that writes the output into it, starts the child, and only then stores the
 * job. When the child ends, its callback reports through done and then removes the job, which
 * removes its folder too.
 */
#include "server/search/ChildConversions.h"

#include <cerrno>
#include <cstring>

#include "platform/ChildProcess.h"
#include "platform/Files.h"
#include "server/search/ConversionLimits.h"
#include "server/search/PrivateFolder.h"
#include "server/shell/ServerLog.h"
#include "server/shell/ServerSettings.h"

// A Job owns the folder, the callback and the child, so destroying it releases all three together.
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

bool ChildConversions::Start(const std::string& documentPath, const std::string& device,
                             const std::string& outputName, Done done) {
  // The slot check comes first, so a refused request creates no folder.
  if (Running() >= Settings().MaxConversions) {
    LogMessage(1, "ChildConversions::Start() - %d conversions are running; %s is refused.", Running(),
               documentPath.c_str());
    return false;
  }
  std::optional<PrivateFolder> folder = PrivateFolder::Make();
  // Without a private folder there is no conversion; nothing is logged here.
  if (!folder) return false;
  auto job = std::make_unique<Job>(std::move(*folder));
  job->documentPath = documentPath;
  job->outputPath = job->folder.Path() + "/" + outputName;
  job->done = std::move(done);
  // The lambda captures the raw pointer because the unique_ptr is moved into jobs_ later; the Job
  // object itself stays where it is.
  Job* raw = job.get();
  const ConversionCommand command =
      MakeConversionCommand(program_, device, documentPath, job->outputPath, job->folder.Path());
  if (!job->child.Start(program_, command.args, command.environment, ConversionLimits(),
                        [this, raw](const platform::ChildProcess::Outcome& outcome) {
                          if (!outcome.exited || outcome.exitStatus != 0) {
                            LogMessage(0, "ChildConversions - conversion of %s ended %s.", raw->documentPath.c_str(),
                                       DescribeFailedEnd(outcome).c_str());
                          }
                          // Success needs a clean exit with status 0 and an output file that
                          // exists.
                          const bool converted = outcome.exited && outcome.exitStatus == 0 &&
                                                 platform::Exists(raw->outputPath);
                          // done runs before Finished, while the folder and the output file still
                          // exist.
                          raw->done(converted, raw->outputPath);
                          Finished(raw);
                        })) {
    LogMessage(0, "ChildConversions::Start() - the conversion process could not be started: %s", std::strerror(errno));
    return false;
  }
  // The job is stored only after a successful start; on failure it goes out of scope, taking its
  // folder with it.
  jobs_.push_back(std::move(job));
  return true;
}

// After its result was handed over the job goes, and its private folder
// with it (the notification that is running keeps its own hold on what it
// needs).
void ChildConversions::Finished(Job* job) {
  // Matches jobs by address, so only the job that ended is removed.
  jobs_.remove_if([job](const std::unique_ptr<Job>& running) { return running.get() == job; });
}
