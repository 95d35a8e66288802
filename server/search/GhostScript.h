// Converts a stored PostScript document with the interpreter library: one
// complete interpreter life per conversion, on the calling thread.
#pragma once

#include <string>

class GhostScript {
 public:
  GhostScript() = default;
  virtual ~GhostScript() = default;

  // True on success; a failure is logged.
  bool ConvertPostScriptToPDF(const std::string& postScriptPath, const std::string& outputPath);
  // device: "tiffg3", "tiffg4" or "tiff24nc".
  bool ConvertPostScriptToTIFF(const std::string& postScriptPath, const std::string& outputPath,
                               const std::string& device);
  // Runs the document through the interpreter with the device writing to
  // outputPath. 0 on success, else non-zero.
  int runInterpreter(const std::string& postScriptPath, const std::string& outputPath, const std::string& device);
};
