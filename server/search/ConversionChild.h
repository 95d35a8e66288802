// The conversion itself, as the child process runs it: the server starts
// its own program as "Docuvelle --convert GSPATH DEVICE DOCUMENT OUTPUT".
#pragma once

#include <string>
#include <vector>

constexpr const char* kConvertSwitch = "--convert";

// Runs the interpreter once; true when it reported success or, after an
// error, had already written pages: those are still worth sending. The
// interpreter's output goes to the log, capped.
bool ConvertDocument(const std::string& documentPath, const std::string& device, const std::string& outputPath);

// The child's main: the arguments after the switch. Exit status 0 when
// converted.
int RunConversionChild(const std::vector<std::string>& args);
