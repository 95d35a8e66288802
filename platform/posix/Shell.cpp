/*
 * Runs programs and finds desktop folders. RunProgram spawns through the PATH, waits, and returns
 * the exit status or -1; the restart and systemctl helpers build on it. Environment variables can
 * move the desktop folders under one root and replace the restart or systemctl command with a
 * shell command line.
 */
#include "platform/Shell.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "platform/AsciiText.h"
#include "platform/Files.h"
#include "platform/Folders.h"
#include "platform/SystemAccount.h"
#include "platform/posix/Spawn.h"

extern char** environ;

namespace platform {

namespace {

std::optional<std::string> DesktopRoot() {
  const char* root = std::getenv("DOCUVELLE_DESKTOP_ROOT");
  if (root == nullptr || root[0] == '\0') return std::nullopt;
  return std::string(root);
}

std::optional<std::string> StandIn(const char* variable) {
  const char* command = std::getenv(variable);
  if (command == nullptr || command[0] == '\0') return std::nullopt;
  return std::string(command);
}

}  // namespace

int RunProgram(const std::vector<std::string>& argv) {
  if (argv.empty()) return -1;
  pid_t child = -1;
  std::vector<char*> arguments = ArgumentPointers(argv);
  if (::posix_spawnp(&child, arguments[0], nullptr, nullptr, arguments.data(), environ) != 0) return -1;
  const int status = WaitForChild(child);
  // A child ended by a signal, or a failed wait, also gives -1, which no exit status can equal.
  return status >= 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::optional<std::string> ProgramsFolder() {
  if (std::optional<std::string> root = DesktopRoot()) return *root + "/applications";
  // Root gets the system-wide folder; other users get their XDG data folder, or nothing when
  // XdgFolder finds none.
  if (RunsAsRoot()) return std::string("/usr/local/share/applications");
  std::optional<std::string> data = XdgFolder("XDG_DATA_HOME", ".local/share");
  if (!data) return std::nullopt;
  return *data + "/applications";
}

std::optional<std::string> AutostartFolder() {
  if (std::optional<std::string> root = DesktopRoot()) return *root + "/autostart";
  if (RunsAsRoot()) return std::string("/etc/xdg/autostart");
  std::optional<std::string> config = XdgFolder("XDG_CONFIG_HOME", ".config");
  if (!config) return std::nullopt;
  return *config + "/autostart";
}

std::optional<std::string> StartMenuGroupFolder(const std::string& group) {
  // Startup, in any case, maps to the autostart folder; any other group, say Games, gives the
  // programs folder plus /Games.
  if (EqualsIgnoringCase(group, "Startup")) return AutostartFolder();
  std::optional<std::string> programs = ProgramsFolder();
  if (!programs) return std::nullopt;
  return *programs + "/" + group;
}

int RequestRestart() {
  if (std::optional<std::string> command = StandIn("DOCUVELLE_RESTART_COMMAND")) return RunProgram({"/bin/sh", "-c", *command});
  return RunProgram({"systemctl", "reboot"});
}

bool SystemdRunning() {
  // A replacement systemctl command counts as systemd running, so the commands work on a system
  // without systemd.
  if (StandIn("DOCUVELLE_SYSTEMCTL")) return true;
  return IsFolder("/run/systemd/system");
}

int Systemctl(const std::vector<std::string>& args) {
  std::vector<std::string> argv;
  if (std::optional<std::string> command = StandIn("DOCUVELLE_SYSTEMCTL")) {
    // The arguments reach the command as the shell's positional parameters.
    argv = {"/bin/sh", "-c", *command + " \"$@\"", "systemctl"};
  } else {
    argv = {"systemctl"};
  }
  // In the shell form "systemctl" fills $0, so "$@" expands to exactly these args.
  argv.insert(argv.end(), args.begin(), args.end());
  return RunProgram(argv);
}

}  // namespace platform
