// The limits every conversion child runs under, from the settings: wall
// clock, processor time, address space and the size of any file it writes;
// and how a child's end is told in the log.
#pragma once

#include "platform/ChildProcess.h"

#include <string>

platform::ChildLimits ConversionLimits();

// How a child that did not succeed ended, for the log: "at its time
// limit", "with a failure" or "by signal " and the signal's name.
std::string DescribeFailedEnd(const platform::ChildProcess::Outcome& outcome);
