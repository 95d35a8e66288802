// The routines every message of the installer passes through. The
// installer has no window of its own: the boxes appear on the terminal
// (platform/Terminal.h).
#pragma once

#include <string>

// Formats the text (cut to 1999 characters) and shows it in the box
// captioned "Message" with a single OK button.
void showMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The system's message text for the code, a code of 0 or less standing for
// the last system error (errno); "Error string not found" when the system
// has no text for it.
std::string systemErrorText(int code);

// Traces "Error: %s. System Message: %s" and shows "%s. %s": the text and
// the system's message text for the code.
void reportSystemError(const char* text, int code);

// reportSystemError for a failed registry call; when the registry file
// itself cannot be read (an administrator's edit gone wrong), a second
// message "Error reading configuration file ..." names its path and, for
// a malformed file, the line and what is wrong there.
void reportRegistryError(const char* text, int code);

// Whether an error means that the user may not do this (no permission, a
// read-only file system): such failures are reported with the system's
// text ("Permission denied") and the path, not hidden behind another text.
bool IsPermissionError(int error);

// A diagnostic trace point (levels 0, 1 and 3). It has no output unless
// the variable DOCUVELLE_SETUP_TRACE names a file; then each call appends
// one time-stamped line to it. errno is left as it was.
void trace(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
