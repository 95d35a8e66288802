// The interpreter's message callback: its output goes to standard output
// and to the server log, its other messages to the log.
#pragma once

// message is one of platform::InterpreterMessage; text and count as that
// message defines them. Returns what the interpreter expects for it.
int gsdll_callback(int message, char* text, unsigned long count);
