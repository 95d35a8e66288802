/*
 * Chooses the interpreter device and the output file name for viewing a stored document. An empty
 * image type means pdfwrite, and an unknown one is logged and replaced by tiffg4. A path without a
 * "." is logged and refused. The output name is the stored file's name with its extension swapped
 * for ".pdf" or ".tif", or the name unchanged for "ps".
 */
#include "server/search/ViewConverter.h"

#include <filesystem>

#include "server/shell/ServerLog.h"

namespace {

bool IsTiffDevice(const std::string& type) { return type == "tiffg3" || type == "tiffg4" || type == "tiff24nc"; }

}  // namespace

std::optional<ViewPlan> ViewConverter::Plan(const std::string& documentPath, const std::string& imageType) {
  // The type is matched case-sensitively, so "PS" counts as unknown.
  std::string type = imageType.empty() ? "pdfwrite" : imageType;
  const std::size_t dot = documentPath.rfind('.');
  // The last "." decides the extension, e.g. at the "." of "12.ps" in "/data/archive/12.ps".
  if (dot == std::string::npos) {
    LogMessage(1, "Invalid request to view file, %s.", documentPath.c_str());
    return std::nullopt;
  }
  if (type != "pdfwrite" && type != "ps" && !IsTiffDevice(type)) {
    // The log shows the type as requested alongside the fallback device.
    LogMessage(1, "Invalid image format requested %s, conversion used format %s.", imageType.c_str(), "tiffg4");
    type = "tiffg4";
  }
  // The directory part is dropped after cutting the extension: "/data/archive/12.ps" gives "12".
  const std::string stem = std::filesystem::path(documentPath.substr(0, dot)).filename().string();
  // For "ps" the stored file's own name is kept, extension included, e.g. "12.ps".
  if (type == "ps") return ViewPlan{type, std::filesystem::path(documentPath).filename().string()};
  return ViewPlan{type, stem + (type == "pdfwrite" ? ".pdf" : ".tif")};
}
