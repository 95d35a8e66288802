// The installer's system folders. The system folder (where earlier
// installers left a copy of the interpreter library, which the installer
// now only takes away) is $DOCUVELLE_SYSTEM_DIR, else /usr/local/lib. The Windows
// folder (which holds WinInit.Ini) is $DOCUVELLE_WINDOWS_DIR, else
// /etc/docuvelle. A folder given by a variable must be an absolute path;
// otherwise the query fails with EINVAL in errno.
//
// The interpreter that Debian's packages install (library, start-up files,
// fonts) is looked for below $DOCUVELLE_INTERPRETER_ROOT, else below the
// machine's root: tests point it at a tree of their own.
//
// The service's places: the systemd unit folder is $DOCUVELLE_SYSTEMD_DIR,
// else /etc/systemd/system; the logrotate folder $DOCUVELLE_LOGROTATE_DIR,
// else /etc/logrotate.d; the service's log folder $DOCUVELLE_LOG_DIR, else
// /var/log/docuvelle.
#pragma once

#include <optional>
#include <string>

namespace platform {

std::optional<std::string> SystemFolder();
std::optional<std::string> WindowsFolder();
// The prefix of the interpreter's places: the variable's text, or empty
// for the machine's own root.
std::string InterpreterRoot();
std::optional<std::string> SystemdUnitFolder();
std::optional<std::string> LogrotateFolder();
std::optional<std::string> ServiceLogFolder();

// An XDG base folder: the variable when it holds an absolute path (the
// base directory rules ignore relative ones), else the home's default.
std::optional<std::string> XdgFolder(const char* variable, const char* homeDefault);

}  // namespace platform
