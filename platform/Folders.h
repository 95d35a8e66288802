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
#pragma once

#include <optional>
#include <string>

namespace platform {

std::optional<std::string> SystemFolder();
std::optional<std::string> WindowsFolder();
// The prefix of the interpreter's places: the variable's text, or empty
// for the machine's own root.
std::string InterpreterRoot();

}  // namespace platform
