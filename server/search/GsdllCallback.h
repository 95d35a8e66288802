// The interpreter's message callback: its output goes to standard output
// and to the server log, its other messages to the log.
#pragma once

// message is one of platform::InterpreterMessage; text and count as that
// message defines them. Returns what the interpreter expects for it.
int gsdll_callback(int message, char* text, unsigned long count);

// The interpreter's output is logged (and printed) up to this many bytes per
// conversion, so that a document printing in a loop cannot fill the disk.
constexpr unsigned long kInterpreterOutputLimit = 64 * 1024;
// Logs how much output the limit held back, if any, and starts counting
// again for the next conversion.
void ReportDroppedInterpreterOutput();
