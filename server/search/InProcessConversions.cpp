/*
 * Runs a conversion on the calling thread: makes a private folder, converts the document into it
 * under the given name, and hands the outcome and output path to the callback before returning.
 */
#include "server/search/InProcessConversions.h"

#include "server/search/ConversionChild.h"
#include "server/search/PrivateFolder.h"

bool InProcessConversions::Start(const std::string& documentPath, const std::string& device,
                                 const std::string& outputName, Done done) {
  std::optional<PrivateFolder> folder = PrivateFolder::Make();
  // No folder means no conversion was started, and done is never called.
  if (!folder) return false;
  const std::string outputPath = folder->Path() + "/" + outputName;
  const bool converted = ConvertDocument(documentPath, device, outputPath);
  // done runs while folder still exists; the folder and the output in it are removed when Start
  // returns, so the callback has to be finished with the file by then.
  done(converted, outputPath);
  return true;
}
