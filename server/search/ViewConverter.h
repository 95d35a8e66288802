// Chooses the interpreter device and the output file for an image type and
// has the stored document converted beside itself.
#pragma once

#include <string>

class GhostScript;

class ViewConverter {
 public:
  ViewConverter() = default;
  virtual ~ViewConverter() = default;

  // Fills outputPath (the document path with its extension replaced; empty
  // when the document path has no ".") and converts the document: "pdfwrite"
  // (also for an empty type) to ".pdf", "tiffg3", "tiffg4" and "tiff24nc"
  // to ".tif", "ps" is the document itself, anything else is converted as
  // "tiffg4". True when a file exists at outputPath afterwards, whatever
  // the conversion reported.
  bool convert(GhostScript& ghostScript, const std::string& documentPath, const std::string& imageType,
               std::string& outputPath);
};
