#include "server/search/ViewConverter.h"

#include <sys/stat.h>

#include "server/search/GhostScript.h"
#include "server/shell/ServerLog.h"

namespace {

bool FileExists(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0;
}

bool IsTiffDevice(const std::string& type) { return type == "tiffg3" || type == "tiffg4" || type == "tiff24nc"; }

}  // namespace

bool ViewConverter::convert(GhostScript& ghostScript, const std::string& documentPath, const std::string& imageType,
                            std::string& outputPath) {
  std::string type = imageType.empty() ? "pdfwrite" : imageType;
  const std::size_t dot = documentPath.rfind('.');
  if (dot == std::string::npos) {
    LogMessage(1, "Invalid request to view file, %s.", documentPath.c_str());
    outputPath.clear();
    return false;
  }
  const std::string stem = documentPath.substr(0, dot);
  if (type != "pdfwrite" && type != "ps" && !IsTiffDevice(type)) {
    LogMessage(1, "Invalid image format requested %s, conversion used format %s.", imageType.c_str(), "tiffg4");
    type = "tiffg4";
  }

  bool converted = false;
  if (type == "pdfwrite") {
    outputPath = stem + ".pdf";
    converted = ghostScript.ConvertPostScriptToPDF(documentPath, outputPath);
  } else if (type == "ps") {
    outputPath = documentPath;  // the stored file is sent as it is
  } else {
    outputPath = stem + ".tif";
    converted = ghostScript.ConvertPostScriptToTIFF(documentPath, outputPath, type);
  }
  if (converted) {
    LogMessage(3, "Postscript file %s converted to %s format %s.", documentPath.c_str(), outputPath.c_str(), type.c_str());
  }
  return FileExists(outputPath);
}
