#include "setup/TempName.h"

#include "platform/Files.h"
#include "setup/FileCopyException.h"
#include "setup/FormatText.h"
#include "setup/Messages.h"

std::string makeTempName(const std::string& sourcePath, const std::string& destinationPath) {
  std::size_t slash = destinationPath.rfind('/');
  std::string folder = slash == std::string::npos ? std::string("./") : destinationPath.substr(0, slash + 1);
  // Creating the file is what makes the name ours: a name that is only
  // guessed free could be taken before the move or copy uses it.
  std::string name;
  if (int error = platform::CreateUniqueFile(folder + "setup", ".tmp", name)) {
    trace(3, "tempnam failed\n");
    // A folder that may not be written says so: no other name would do.
    if (IsPermissionError(error)) {
      throw FileCopyException(FormatText("Error copying file [%s] to [%s]. \r\nReason: %s", sourcePath.c_str(),
                                         destinationPath.c_str(), systemErrorText(error).c_str()));
    }
    throw FileCopyException(FormatText(
        "Error copying file [%s] to [%s]. \r\nReason: Unable to create temporary filename in root dir",
        sourcePath.c_str(), destinationPath.c_str()));
  }
  return name;
}
