#include "server/shell/StartupChecks.h"

#include <cerrno>
#include <string>

#include "platform/ErrorText.h"
#include "platform/Files.h"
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
  platform::FileStatus status;
  if (const int error = platform::StatusOf(path, status)) return error;
  if (status.kind != platform::FileKind::kFolder) return ENOTDIR;
  return platform::AccessError(path, mode);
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
  bool mainUsable = CheckFolder(settings.MainPath, platform::kMayRead | platform::kMayEnter, "Main folder", "\"MainPath\"") &&
                    CheckFolder(settings.webFolder, platform::kMayRead | platform::kMayEnter, "Web folder", "\"webdocs\" in \"MainPath\"");
  bool dataUsable = CheckFolder(settings.DataPath, platform::kMayRead | platform::kMayWrite | platform::kMayEnter, "Data folder", "\"DataPath\"");
  return mainUsable && dataUsable;
}
