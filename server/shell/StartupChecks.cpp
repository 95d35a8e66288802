#include "server/shell/StartupChecks.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/ErrorText.h"
#include "platform/MessageBox.h"
#include "server/shell/ServerLog.h"

namespace {

constexpr int kLowestPort = 1;
constexpr int kHighestPort = 65535;

void Report(const std::string& text) {
  LogMessage(0, "%s", text.c_str());
  platform::ServerMessageBox(text);
}

// 0 when the path is a folder the server may use with the access mode,
// else the error that says why not.
int FolderError(const std::string& path, int mode) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return errno;
  if (!S_ISDIR(status.st_mode)) return ENOTDIR;
  return ::access(path.c_str(), mode) == 0 ? 0 : errno;
}

// The message names the folder and the setting it comes from.
bool CheckFolder(const std::string& path, int mode, const char* folder, const char* setting) {
  std::string shown = path;
  if (shown.size() > 1 && shown.back() == '/') shown.pop_back();
  int error = FolderError(shown, mode);
  if (error == 0) return true;
  Report(std::string(folder) + " " + shown + " (" + setting +
         ") cannot be used: " + platform::SystemErrorPhrase(error) + ".");
  return false;
}

}  // namespace

bool CheckPort(int port, bool fromCommandLine) {
  if (port >= kLowestPort && port <= kHighestPort) return true;
  const std::string source = fromCommandLine ? "given with -port" : "in \"PortNumber\" of the configuration";
  Report("Invalid port " + std::to_string(port) + " " + source + ": a port is a number from " +
         std::to_string(kLowestPort) + " to " + std::to_string(kHighestPort) + ".");
  return false;
}

bool CheckFolders(const ServerSettings& settings) {
  // The web folder lies in the main folder: without the one, the other
  // needs no message of its own.
  bool mainUsable = CheckFolder(settings.MainPath, R_OK | X_OK, "Main folder", "\"MainPath\"") &&
                    CheckFolder(settings.webFolder, R_OK | X_OK, "Web folder", "\"webdocs\" in \"MainPath\"");
  bool dataUsable = CheckFolder(settings.DataPath, R_OK | W_OK | X_OK, "Data folder", "\"DataPath\"");
  return mainUsable && dataUsable;
}
