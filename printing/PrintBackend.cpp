#include "printing/PrintBackend.h"

#include <cstdlib>
#include <cstring>
#include <iostream>

#include "platform/CurrentProcess.h"
#include "printing/BackendJob.h"
#include "printing/DeviceUri.h"
#include "printing/ServerProbe.h"
#include "printing/SubmitRunner.h"

namespace printing {

namespace {

// The scheduler lists this line among the devices it can print to.
constexpr const char* kDiscoveryLine = "network docuvelle \"Unknown\" \"Docuvelle document archive\"\n";

std::string EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

void Tell(const std::string& line) { std::cerr << line << std::endl; }

BackendStatus ServerDown(const DeviceUri& uri) {
  Tell("ERROR: The archive at " + uri.ServerUrl() + " does not answer; the job waits and is tried again.");
  return BackendStatus::Retry;
}

std::vector<std::string> SubmitCommand(const std::string& program, const DeviceUri& uri, const BackendJob& job) {
  std::vector<std::string> command{program, "--server", uri.ServerUrl()};
  if (!job.title.empty()) {
    command.push_back("--title");
    command.push_back(job.title);
  }
  // Without a file the job arrives on standard input, which the program
  // shares with the backend.
  command.push_back(job.file.value_or("-"));
  return command;
}

// Hands the job to docuvelle-submit; what became of it decides the status.
BackendStatus FileJob(const DeviceUri& uri, const BackendJob& job) {
  if (!ServerReachable(uri.Host(), uri.Port())) return ServerDown(uri);
  // Copies do not apply: the archive keeps one copy of a document.
  const std::string program = PrintBackend::SubmitProgram();
  Tell("INFO: Filing the document in the archive at " + uri.ServerUrl());
  const SubmitRunner::Outcome outcome = SubmitRunner::Run(program, SubmitCommand(program, uri, job),
                                                          platform::kStandardErrorFd);
  if (outcome.startError != 0) {
    Tell("ERROR: " + program + " cannot be run: " + std::strerror(outcome.startError) +
         ". Install docuvelle-submit, or name it with SetEnv DOCUVELLE_SUBMIT in cups-files.conf.");
    return BackendStatus::Stop;
  }
  if (outcome.exited && outcome.exitStatus == 0) return BackendStatus::Ok;
  if (outcome.terminated) return BackendStatus::Retry;
  if (!ServerReachable(uri.Host(), uri.Port())) return ServerDown(uri);
  Tell("ERROR: The archive at " + uri.ServerUrl() + " did not take the document; the job is cancelled.");
  return BackendStatus::Cancel;
}

}  // namespace

std::string PrintBackend::SubmitProgram() {
  const std::string configured = EnvironmentValue("DOCUVELLE_SUBMIT");
  return configured.empty() ? DOCUVELLE_SUBMIT_PROGRAM : configured;
}

BackendStatus PrintBackend::Run(const std::vector<std::string>& args) {
  if (args.size() <= 1) {
    std::cout << kDiscoveryLine << std::flush;
    return BackendStatus::Ok;
  }
  const std::optional<BackendJob> job = BackendJob::FromArguments(args);
  if (!job) {
    Tell("Usage: docuvelle job-id user title copies options [file]");
    return BackendStatus::Failed;
  }
  // The scheduler may take the URI out of argv[0]; DEVICE_URI always has it.
  std::string uriText = EnvironmentValue("DEVICE_URI");
  if (uriText.empty()) uriText = args[0];
  const std::optional<DeviceUri> uri = DeviceUri::Parse(uriText);
  if (!uri) {
    Tell("ERROR: The device URI \"" + uriText + "\" is not of the form docuvelle://host:port.");
    return BackendStatus::Stop;
  }
  return FileJob(*uri, *job);
}

}  // namespace printing
