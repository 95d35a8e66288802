// The limits every conversion child runs under, from the settings: wall
// clock, processor time, address space and the size of any file it writes;
// and how a child's end is told in the log.
#pragma once

#include "platform/ChildProcess.h"

#include <string>
#include <vector>

platform::ChildLimits ConversionLimits();

// How program (the server's own) is started as a conversion child: its
// arguments, --convert GSPATH DEVICE DOCUMENT OUTPUT, and an environment
// that sends the interpreter's own temporary files to the child's private
// folder.
struct ConversionCommand {
  std::vector<std::string> args;
  std::vector<std::string> environment;
};
ConversionCommand MakeConversionCommand(const std::string& program, const std::string& device,
                                        const std::string& documentPath, const std::string& outputPath,
                                        const std::string& privateFolder);

// How a child that did not succeed ended, for the log: "at its time
// limit", "with a failure" or "by signal " and the signal's name.
std::string DescribeFailedEnd(const platform::ChildProcess::Outcome& outcome);
