#include "server/search/ViewConverter.h"

#include <sys/stat.h>

#include <filesystem>

#include "server/search/GhostScript.h"
#include "server/shell/ServerLog.h"

namespace {

bool FileExists(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0;
}

bool IsTiffDevice(const std::string& type) { return type == "tiffg3" || type == "tiffg4" || type == "tiff24nc"; }

}  // namespace

std::optional<ViewPlan> ViewConverter::Plan(const std::string& documentPath, const std::string& imageType) {
  std::string type = imageType.empty() ? "pdfwrite" : imageType;
  const std::size_t dot = documentPath.rfind('.');
  if (dot == std::string::npos) {
    LogMessage(1, "Invalid request to view file, %s.", documentPath.c_str());
    return std::nullopt;
  }
  if (type != "pdfwrite" && type != "ps" && !IsTiffDevice(type)) {
    LogMessage(1, "Invalid image format requested %s, conversion used format %s.", imageType.c_str(), "tiffg4");
    type = "tiffg4";
  }
  const std::string stem = std::filesystem::path(documentPath.substr(0, dot)).filename().string();
  if (type == "ps") return ViewPlan{type, std::filesystem::path(documentPath).filename().string()};
  return ViewPlan{type, stem + (type == "pdfwrite" ? ".pdf" : ".tif")};
}

bool ViewConverter::convert(GhostScript& ghostScript, const std::string& documentPath, const std::string& imageType,
                            std::string& outputPath) {
  const std::optional<ViewPlan> plan = Plan(documentPath, imageType);
  if (!plan) {
    outputPath.clear();
    return false;
  }
  const std::size_t dot = documentPath.rfind('.');
  const std::string stem = documentPath.substr(0, dot);
  bool converted = false;
  if (plan->device == "pdfwrite") {
    outputPath = stem + ".pdf";
    converted = ghostScript.ConvertPostScriptToPDF(documentPath, outputPath);
  } else if (plan->device == "ps") {
    outputPath = documentPath;  // the stored file is sent as it is
  } else {
    outputPath = stem + ".tif";
    converted = ghostScript.ConvertPostScriptToTIFF(documentPath, outputPath, plan->device);
  }
  if (converted) {
    LogMessage(3, "Postscript file %s converted to %s format %s.", documentPath.c_str(), outputPath.c_str(),
               plan->device.c_str());
  }
  return FileExists(outputPath);
}
