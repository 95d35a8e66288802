#include "server/search/ConversionChild.h"

#include "server/search/GhostScript.h"
#include "server/search/GsdllCallback.h"
#include "server/shell/ServerLog.h"
#include "server/shell/ServerSettings.h"

bool ConvertDocument(const std::string& documentPath, const std::string& device, const std::string& outputPath) {
  GhostScript ghostScript;
  const bool converted = device == "pdfwrite" ? ghostScript.ConvertPostScriptToPDF(documentPath, outputPath)
                                              : ghostScript.ConvertPostScriptToTIFF(documentPath, outputPath, device);
  ReportDroppedInterpreterOutput();
  return converted;
}

int RunConversionChild(const std::vector<std::string>& args) {
  if (args.size() != 4) {
    LogMessage(0, "RunConversionChild() - expected GSPATH DEVICE DOCUMENT OUTPUT, got %zu arguments.", args.size());
    return 2;
  }
  Settings().GSPath = args[0];
  return ConvertDocument(args[2], args[1], args[3]) ? 0 : 1;
}
