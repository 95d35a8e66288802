// The installer's system folders. The system folder (where the interpreter
// library goes) is $DOCUVELLE_SYSTEM_DIR, else /usr/local/lib. The Windows
// folder (which holds WinInit.Ini) is $DOCUVELLE_WINDOWS_DIR, else
// /etc/docuvelle. A folder given by a variable must be an absolute path;
// otherwise the query fails with EINVAL in errno.
#pragma once

#include <optional>
#include <string>

namespace platform {

std::optional<std::string> SystemFolder();
std::optional<std::string> WindowsFolder();

}  // namespace platform
