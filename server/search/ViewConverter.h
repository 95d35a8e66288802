// Chooses the interpreter device and the output file's name for the image
// type of a view.
#pragma once

#include <optional>
#include <string>

// The interpreter device for a view ("ps": the stored file itself) and
// the converted file's name: the document's name with its extension
// replaced.
struct ViewPlan {
  std::string device;
  std::string outputName;
};

class ViewConverter {
 public:
  // The plan for the image type: "pdfwrite" (also for an empty type) to
  // ".pdf", "tiffg3", "tiffg4" and "tiff24nc" to ".tif", "ps" the stored
  // file itself; anything else is logged and converted as "tiffg4". None
  // (logged) when the document path has no ".".
  static std::optional<ViewPlan> Plan(const std::string& documentPath, const std::string& imageType);
};
