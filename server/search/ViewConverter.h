// Chooses the interpreter device and the output file for an image type and
// has the stored document converted beside itself.
#pragma once

#include <optional>
#include <string>

class GhostScript;

// The interpreter device for a view ("ps": the stored file itself) and
// the converted file's name: the document's name with its extension
// replaced.
struct ViewPlan {
  std::string device;
  std::string outputName;
};

class ViewConverter {
 public:
  ViewConverter() = default;
  virtual ~ViewConverter() = default;

  // The plan for the image type, after the log line for an unknown type;
  // none (logged) when the document path has no ".".
  static std::optional<ViewPlan> Plan(const std::string& documentPath, const std::string& imageType);

  // Fills outputPath (the document path with its extension replaced; empty
  // when the document path has no ".") and converts the document: "pdfwrite"
  // (also for an empty type) to ".pdf", "tiffg3", "tiffg4" and "tiff24nc"
  // to ".tif", "ps" is the document itself, anything else is converted as
  // "tiffg4". True when a file exists at outputPath afterwards, whatever
  // the conversion reported.
  bool convert(GhostScript& ghostScript, const std::string& documentPath, const std::string& imageType,
               std::string& outputPath);
};
