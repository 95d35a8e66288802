/*
 * Does the conversion on the child's side. RunConversionChild checks for four arguments, sets the
 * interpreter path in the settings and calls ConvertDocument. ConvertDocument picks the
 * interpreter call by device name and also accepts partial output that stayed below the file-size
 * limit.
 */
#include "server/search/ConversionChild.h"

#include "platform/Files.h"
#include "platform/ProcessLimits.h"
#include "server/search/GhostScript.h"
#include "server/search/GsdllCallback.h"
#include "server/shell/ServerLog.h"
#include "server/shell/ServerSettings.h"

namespace {

// Pages written before an interpreter error are still worth sending; a file
// cut off at the process's file-size limit is not.
bool PagesLeftBehind(const std::string& outputPath) {
  platform::FileStatus status;
  // No output file means no pages.
  if (platform::StatusOf(outputPath, status) != 0) return false;
  const std::optional<std::uint64_t> limit = platform::FileSizeLimit();
  // When no size limit is known, any existing file counts.
  if (!limit) return true;
  // A file that reached the limit counts as cut off: with a 1000-byte limit, 999 bytes count and
  // 1000 bytes do not.
  return static_cast<std::uint64_t>(status.size) < *limit;
}

}  // namespace

bool ConvertDocument(const std::string& documentPath, const std::string& device, const std::string& outputPath) {
  GhostScript ghostScript;
  bool converted = false;
  if (device == "pdfwrite") {
    converted = ghostScript.ConvertPostScriptToPDF(documentPath, outputPath);
  } else if (device == GhostScript::kTextDevice) {
    converted = ghostScript.ExtractText(documentPath, outputPath);
  } else {
    // Any other device name is passed to the TIFF conversion as the device.
    converted = ghostScript.ConvertPostScriptToTIFF(documentPath, outputPath, device);
  }
  ReportDroppedInterpreterOutput();
  // PagesLeftBehind is consulted only when the interpreter call returned false.
  return converted || PagesLeftBehind(outputPath);
}

int RunConversionChild(const std::vector<std::string>& args) {
  if (args.size() != 4) {
    LogMessage(0, "RunConversionChild() - expected GSPATH DEVICE DOCUMENT OUTPUT, got %zu arguments.", args.size());
    // Status 2 keeps a usage error apart from a failed conversion, which gives 1.
    return 2;
  }
  Settings().GSPath = args[0];
  // The arguments come as GSPATH DEVICE DOCUMENT OUTPUT, so the document is args[2] and the device
  // args[1].
  return ConvertDocument(args[2], args[1], args[3]) ? 0 : 1;
}
