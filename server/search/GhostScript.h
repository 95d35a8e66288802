// Converts a stored PostScript document with the interpreter library: one
// complete interpreter life per conversion, on the calling thread.
#pragma once

#include <string>

class GhostScript {
 public:
  static constexpr const char* kTextDevice = "txtwrite";

  GhostScript() = default;
  virtual ~GhostScript() = default;

  // True on success; a failure is logged.
  bool ConvertPostScriptToPDF(const std::string& postScriptPath, const std::string& outputPath);
  // device: "tiffg3", "tiffg4" or "tiff24nc".
  bool ConvertPostScriptToTIFF(const std::string& postScriptPath, const std::string& outputPath,
                               const std::string& device);
  // The document's text, as the interpreter's text output device writes
  // it (UTF-8), for documents that carry no marked text lines.
  bool ExtractText(const std::string& postScriptPath, const std::string& outputPath);
  // Runs the document through the interpreter with the device writing to
  // outputPath. 0 on success, else non-zero.
  int runInterpreter(const std::string& postScriptPath, const std::string& outputPath, const std::string& device);
};
