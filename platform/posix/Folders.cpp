/*
 * Finds the folders the program uses: each can be moved by a DOCUVELLE_ environment variable and
 * otherwise has a fixed default, except the XDG folders, which fall back under the user's home.
 */
#include "platform/Folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace platform {

namespace {

// Unset gives the fallback; set to anything not starting with '/' gives no folder, with EINVAL in
// errno so callers can tell it from a missing home.
std::optional<std::string> FolderFromEnv(const char* variable, const char* fallback) {
  const char* value = std::getenv(variable);
  if (value == nullptr) return std::string(fallback);
  if (value[0] != '/') {
    errno = EINVAL;
    return std::nullopt;
  }
  return std::string(value);
}

// The user's home: $HOME when it is an absolute path, else the account's
// home; none (ENOENT in errno) when neither is.
std::optional<std::string> HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return std::string(home);
  // getpwuid is asked about the effective user, the one whose permissions the process has.
  const passwd* user = ::getpwuid(::geteuid());
  if (user != nullptr && user->pw_dir != nullptr && user->pw_dir[0] == '/') return std::string(user->pw_dir);
  errno = ENOENT;
  return std::nullopt;
}

}  // namespace

std::optional<std::string> SystemFolder() { return FolderFromEnv("DOCUVELLE_SYSTEM_DIR", "/usr/local/lib"); }

std::optional<std::string> WindowsFolder() { return FolderFromEnv("DOCUVELLE_WINDOWS_DIR", "/etc/docuvelle"); }

// Trailing slashes are stripped so the root can be joined with "/...": "/opt/gs/" gives "/opt/gs"
// and "/" gives an empty root, the same as an unset variable.
std::string InterpreterRoot() {
  const char* value = std::getenv("DOCUVELLE_INTERPRETER_ROOT");
  std::string root = value == nullptr ? std::string() : std::string(value);
  while (!root.empty() && root.back() == '/') root.pop_back();
  return root;
}
std::optional<std::string> SystemdUnitFolder() { return FolderFromEnv("DOCUVELLE_SYSTEMD_DIR", "/etc/systemd/system"); }

std::optional<std::string> LogrotateFolder() { return FolderFromEnv("DOCUVELLE_LOGROTATE_DIR", "/etc/logrotate.d"); }

std::optional<std::string> ServiceLogFolder() { return FolderFromEnv("DOCUVELLE_LOG_DIR", "/var/log/docuvelle"); }

// Example: with the variable unset and HOME=/home/u, homeDefault ".config" gives
// "/home/u/.config"; a relative value is ignored rather than refused.
std::optional<std::string> XdgFolder(const char* variable, const char* homeDefault) {
  const char* value = std::getenv(variable);
  if (value != nullptr && value[0] == '/') return std::string(value);
  std::optional<std::string> home = HomeFolder();
  if (!home) return std::nullopt;
  return *home + "/" + homeDefault;
}

}  // namespace platform
