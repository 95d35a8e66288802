#include "setup/TempName.h"

#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "setup/FileCopyException.h"
#include "setup/FormatText.h"
#include "setup/Messages.h"

std::string makeTempName(const std::string& sourcePath, const std::string& destinationPath) {
  std::size_t slash = destinationPath.rfind('/');
  std::string folder = slash == std::string::npos ? std::string("./") : destinationPath.substr(0, slash + 1);
  // Creating the file is what makes the name ours: a name that is only
  // guessed free could be taken before the move or copy uses it.
  std::string pattern = folder + "setupXXXXXX.tmp";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  int fd = ::mkstemps(name.data(), 4);
  if (fd < 0) {
    trace(3, "tempnam failed\n");
    // A folder that may not be written says so: no other name would do.
    if (IsPermissionError(errno)) {
      throw FileCopyException(FormatText("Error copying file [%s] to [%s]. \r\nReason: %s", sourcePath.c_str(),
                                         destinationPath.c_str(), systemErrorText(errno).c_str()));
    }
    throw FileCopyException(FormatText(
        "Error copying file [%s] to [%s]. \r\nReason: Unable to create temporary filename in root dir",
        sourcePath.c_str(), destinationPath.c_str()));
  }
  ::close(fd);
  return std::string(name.data());
}
