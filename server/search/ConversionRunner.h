// Runs a document conversion somewhere the server's loop does not wait for
// it, into a private folder of its own that is removed once the result was
// handed over.
#pragma once

#include <functional>
#include <string>

class ConversionRunner {
 public:
  // converted: the interpreter reported success and the output file
  // exists; outputPath names it (inside the private folder) either way.
  using Done = std::function<void(bool converted, const std::string& outputPath)>;

  virtual ~ConversionRunner() = default;

  // Converts the document with the interpreter device into outputName in a
  // private folder. done runs once, on the loop thread, now or later; the
  // folder is removed after it returns (a file it opened stays readable).
  // False when no conversion can start now (all slots busy, or the folder
  // or the process could not be made): then done never runs.
  virtual bool Start(const std::string& documentPath, const std::string& device, const std::string& outputName,
                     Done done) = 0;
};
