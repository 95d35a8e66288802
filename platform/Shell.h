// The desktop shell's places and the restart request.
//
// The programs folder of the Start Menu is the applications menu folder:
// /usr/local/share/applications for root, else $XDG_DATA_HOME/applications
// (default ~/.local/share/applications). The group "Startup" is the
// autostart folder: /etc/xdg/autostart for root, else
// $XDG_CONFIG_HOME/autostart (default ~/.config/autostart), so a program
// placed there really starts at login. Any other group is a subfolder of
// the programs folder. DOCUVELLE_DESKTOP_ROOT moves both below one folder
// (<root>/applications and <root>/autostart) so tests stay in a sandbox.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform {

// None when the user's home cannot be found (errno set).
std::optional<std::string> ProgramsFolder();
std::optional<std::string> AutostartFolder();
// The folder of a Start Menu group ("Startup" in any letter case is the
// autostart folder).
std::optional<std::string> StartMenuGroupFolder(const std::string& group);

// Asks the init system to restart the machine: "systemctl reboot", or the
// shell command in $DOCUVELLE_RESTART_COMMAND instead. Waits until the
// command has handed the request over and returns its exit status, or -1
// when it could not be run.
int RequestRestart();

// Runs the program (looked up on the PATH) with the arguments and waits
// for it: its exit status, or -1 when it could not be run or was killed.
int RunProgram(const std::vector<std::string>& argv);

// True when systemd manages this machine (/run/systemd/system exists), or
// when $DOCUVELLE_SYSTEMCTL stands in for systemctl.
bool SystemdRunning();
// "systemctl" with the arguments; with $DOCUVELLE_SYSTEMCTL set, that shell
// command instead, the arguments following it. Returns as RunProgram.
int Systemctl(const std::vector<std::string>& args);

}  // namespace platform
