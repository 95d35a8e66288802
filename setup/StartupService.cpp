/*
 * Installs, stops and removes the systemd service that runs the server as a system account.
 * Install sets logFolder_ and configFolder_ and makes the account. Then it prepares the folders:
 * it refuses a data folder that holds the main folder, links the access log and hands the log and
 * data folders over. After that it opens the configuration to the account's group, writes the unit
 * and logrotate texts filled from templates, and enables and restarts the service. Each step
 * prints its own failure and ends the chain. Remove undoes the unit, the logrotate file and the
 * access-log link.
 */
#include "setup/StartupService.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/AtomicFile.h"
#include "platform/DurableFile.h"
#include "platform/Files.h"
#include "platform/Folders.h"
#include "platform/Registry.h"
#include "platform/Shell.h"
#include "platform/SystemAccount.h"
#include "setup/Messages.h"
#include "setup/ServiceTemplates.h"

namespace {

namespace fs = std::filesystem;

// Octal modes: account folders become owner rwx and group r-x with nothing for others; the group
// bits below are ORed into existing permissions by OpenToGroup.
constexpr unsigned kAccountFolderMode = 0750;
constexpr unsigned kGroupAll = 0070;
constexpr unsigned kGroupReadWrite = 0060;

// Replaces each @NAME@ pair by pair. The search resumes after the inserted value, so a value
// holding its own placeholder is not expanded again: value "x@A@" for @A@ in "@A@" gives "x@A@". A
// placeholder inside an earlier pair's value is still filled by a later pair.
std::string FillTemplate(std::string text, const std::vector<std::pair<std::string, std::string>>& values) {
  for (const auto& [name, value] : values) {
    const std::string place = "@" + name + "@";
    for (std::size_t at = text.find(place); at != std::string::npos; at = text.find(place, at + value.size())) {
      text.replace(at, place.size(), value);
    }
  }
  return text;
}

// Empty when the platform names no unit folder; WriteFiles then fails, Stop does nothing and
// Remove returns false.
std::optional<std::string> UnitPath() {
  std::optional<std::string> folder = platform::SystemdUnitFolder();
  if (!folder) return std::nullopt;
  return *folder + "/" + StartupService::kUnitName;
}

std::optional<std::string> LogrotatePath() {
  std::optional<std::string> folder = platform::LogrotateFolder();
  if (!folder) return std::nullopt;
  return *folder + "/" + StartupService::kLogrotateName;
}

// Gives the account the folder and everything below it; symbolic links
// are changed themselves, never followed.
bool ChangeOwnerTree(const std::string& folder, const platform::SystemAccount& account) {
  // The folder itself goes first, then each entry, and the first failure stops the walk. An
  // iteration error, such as an unreadable subfolder, ends the loop and makes the result false.
  if (platform::GiveToAccount(folder, account) != 0) return false;
  std::error_code error;
  for (fs::recursive_directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
    if (platform::GiveToAccount(entry->path().string(), account) != 0) return false;
  }
  return !error;
}

// Adds the permission bits for the group and gives the file to the group.
bool OpenToGroup(const std::string& path, gid_t group, unsigned bits) {
  // The current mode is read so bits are added rather than set: a 0640 file opened with
  // kGroupReadWrite (0060) becomes 0660.
  platform::FileStatus status;
  if (platform::StatusOf(path, status) != 0) return false;
  return platform::GiveToGroup(path, group) == 0 && platform::SetPermissions(path, status.permissions | bits) == 0;
}

// An access log the server wrote into the main folder before it had a
// link there goes on at the end of the log in the log folder.
bool MoveOldLog(const std::string& oldLog, const std::string& newLog) {
  {
    // The inner scope closes both streams before the old log is removed, so the appended copy is
    // finished first; a failed open or flush keeps the old log.
    std::ifstream from(oldLog, std::ios::binary);
    std::ofstream to(newLog, std::ios::binary | std::ios::app);
    if (!from || !to) return false;
    to << from.rdbuf();
    if (!to.flush()) return false;
  }
  return platform::RemoveFile(oldLog) == 0;
}

}  // namespace

// Backslash and quote get a backslash in front of them. Example: /opt/50% gives "/opt/50%%", and
// /opt/$HOME gives "/opt/$$HOME" only when commandLine is true.
std::string StartupService::UnitWord(const std::string& path, bool commandLine) {
  std::string word = "\"";
  for (char c : path) {
    if (c == '\\' || c == '"') word += '\\';
    if (c == '%') word += '%';
    if (c == '$' && commandLine) word += '$';
    word += c;
  }
  return word + "\"";
}

std::string StartupService::UnitText(const Places& places, const platform::SystemAccount& account) {
  // Below port 1024 the service gets CAP_NET_BIND_SERVICE both ambient and as its only bound;
  // otherwise the bounding set is empty.
  const std::string capabilities = places.port < kFirstUnprivilegedPort
                                       ? "AmbientCapabilities=CAP_NET_BIND_SERVICE\nCapabilityBoundingSet=CAP_NET_BIND_SERVICE"
                                       : "CapabilityBoundingSet=";
  std::string workingFolder;
  // The working folder is written unquoted, so only '%' is doubled here and quotes or backslashes
  // pass through as they are.
  for (char c : places.logFolder) workingFolder += c == '%' ? std::string("%%") : std::string(1, c);
  // Data, configuration and log folders are the writable paths, each quoted without '$' escaping,
  // since this is not a command line.
  const std::string writable = UnitWord(places.dataFolder, false) + " " + UnitWord(places.configFolder, false) + " " +
                               UnitWord(places.logFolder, false);
  // The program path is escaped as a command line, so a '$' in it is doubled.
  return FillTemplate(kServiceUnitTemplate, {{"ACCOUNT", account.name},
                                             {"GROUP", account.group},
                                             {"LOG_FOLDER", workingFolder},
                                             {"PROGRAM", UnitWord(places.program, true)},
                                             {"CAPABILITIES", capabilities},
                                             {"WRITABLE_FOLDERS", writable}});
}

std::string StartupService::LogrotateText(const std::string& logFolder, const platform::SystemAccount& account) {
  return FillTemplate(kLogrotateTemplate, {{"ACCOUNT", account.name}, {"GROUP", account.group}, {"LOG_FOLDER", logFolder}});
}

bool StartupService::Install(const Settings& settings) {
  std::optional<std::string> logFolder = platform::ServiceLogFolder();
  if (!logFolder) return false;
  // These members are set here before PrepareFolders, LinkAccessLog and OpenConfiguration read
  // them, so those helpers work only when called through Install. configFolder_ is the registry
  // file's parent folder.
  logFolder_ = *logFolder;
  configFolder_ = fs::path(platform::RegistryFilePath()).parent_path().string();

  platform::SystemAccount account;
  const std::string name = platform::ServiceAccountName();
  if (platform::EnsureSystemAccount(name, settings.dataFolder, &account) != 0) {
    showMessage("Unable to create the system account %s.", name.c_str());
    return false;
  }
  // Folders and configuration are handled before any unit is written, so a refused data folder
  // leaves no unit behind.
  if (!PrepareFolders(settings, account) || !OpenConfiguration(account)) return false;
  // The program is always the file Docuvelle in the main folder.
  Places places{settings.mainFolder + "/Docuvelle", settings.dataFolder, logFolder_, configFolder_, settings.port};
  return WriteFiles(places, account) && EnableAndStart();
}

bool StartupService::PrepareFolders(const Settings& settings, const platform::SystemAccount& account) {
  // Everything below the data folder becomes the account's: a folder that
  // holds the main folder (or is the root) would hand it the programs too.
  const std::string data = fs::path(settings.dataFolder).lexically_normal().string();
  const std::string main = fs::path(settings.mainFolder).lexically_normal().string() + "/";
  // Prefix check on whole path components. Data /srv is tested as "/srv/" against main "/srv/app/"
  // and is refused. The slash appended to main also catches a data folder equal to main. Main
  // /srv/app2/ does not start with "/srv/app/" and passes. A normalized data folder that already
  // ends in '/' gets no second slash.
  if (data.empty() || data == "/" || main.rfind(data + (data.back() == '/' ? "" : "/"), 0) == 0) {
    showMessage("The data folder %s holds the main folder: the service's account cannot be given it.",
                settings.dataFolder.c_str());
    return false;
  }
  std::error_code error;
  // The log folder must exist before the access log is linked into it and before the ownership
  // walk.
  fs::create_directories(logFolder_, error);
  if (error) {
    reportSystemError(("Unable to create the log folder " + logFolder_).c_str(), error.value());
    return false;
  }
  // The access log is moved before ownership is handed over, so a moved log is given to the
  // account with the rest of the log folder.
  if (!LinkAccessLog(settings.mainFolder)) return false;
  // Ownership changes recursively, but the 0750 mode is set on the top folder only.
  for (const std::string& folder : {logFolder_, settings.dataFolder}) {
    if (!ChangeOwnerTree(folder, account) || platform::SetPermissions(folder, kAccountFolderMode) != 0) {
      reportSystemError(("Unable to give the folder " + folder + " to " + account.name).c_str(), 0);
      return false;
    }
  }
  return true;
}

bool StartupService::LinkAccessLog(const std::string& mainFolder) {
  // Example: main folder /opt/D with log folder /var/log/docuvelle links /opt/D/zanduServer.log to
  // /var/log/docuvelle/zanduServer.log.
  const std::string link = mainFolder + "/" + kAccessLogName;
  const std::string target = logFolder_ + "/" + kAccessLogName;
  platform::FileStatus status;
  // Link status is read without following links. A link from an earlier install is deleted. A real
  // file is appended to the log folder's log and removed. A missing name needs nothing before the
  // link is made.
  if (platform::LinkStatusOf(link, status) == 0) {
    if (status.kind == platform::FileKind::kSymbolicLink) {
      platform::RemoveFile(link);
    } else if (!MoveOldLog(link, target)) {
      reportSystemError(("Unable to move the access log " + link + " to " + logFolder_).c_str(), 0);
      return false;
    }
  }
  if (platform::MakeSymbolicLink(target, link) != 0) {
    reportSystemError(("Unable to link the access log " + link).c_str(), 0);
    return false;
  }
  return true;
}

bool StartupService::OpenConfiguration(const platform::SystemAccount& account) {
  // The registry is replaced by renaming a new file over it beside a lock
  // file, so the server needs the folder and both files.
  const std::string registry = platform::RegistryFilePath();
  // A missing lock file is created empty so its group and mode can be set; an existing one is left
  // untouched.
  const std::string lock = platform::AtomicFile::LockPath(registry);
  if (!platform::NameExists(lock)) {
    std::ofstream create(lock, std::ios::app);
  }
  // The folder gets group rwx and the two files get group read-write; the && chain stops at the
  // first failing path.
  bool opened = OpenToGroup(configFolder_, account.gid, kGroupAll) && OpenToGroup(registry, account.gid, kGroupReadWrite) &&
                OpenToGroup(lock, account.gid, kGroupReadWrite);
  if (!opened) reportSystemError(("Unable to open the configuration in " + configFolder_ + " to " + account.name).c_str(), 0);
  return opened;
}

bool StartupService::WriteFiles(const Places& places, const platform::SystemAccount& account) {
  std::optional<std::string> unit = UnitPath();
  std::optional<std::string> logrotate = LogrotatePath();
  if (!unit || !logrotate) return false;
  // The unit is written first, then the logrotate file, and a failed write stops before the
  // second. Folder creation errors are ignored because a missing folder makes ReplaceFile fail
  // instead.
  for (const auto& [path, text] : {std::pair{*unit, UnitText(places, account)},
                                   std::pair{*logrotate, LogrotateText(places.logFolder, account)}}) {
    std::error_code ignored;
    fs::create_directories(fs::path(path).parent_path(), ignored);
    if (int error = platform::ReplaceFile(path, text, true)) {
      reportSystemError(("Unable to write " + path).c_str(), error);
      return false;
    }
  }
  return true;
}

bool StartupService::EnableAndStart() {
  // Without a running systemd the files are only written and Install still succeeds.
  if (!platform::SystemdRunning()) return true;
  // daemon-reload comes first so systemd reads the new or changed unit before enable and restart.
  // Restart, unlike start, also applies a changed unit to a service that already runs.
  for (const std::vector<std::string>& command : {std::vector<std::string>{"daemon-reload"},
                                                   std::vector<std::string>{"enable", kUnitName},
                                                   std::vector<std::string>{"restart", kUnitName}}) {
    if (platform::Systemctl(command) != 0) {
      showMessage("Unable to start the service %s (systemctl %s failed).", kUnitName, command.front().c_str());
      return false;
    }
  }
  return true;
}

void StartupService::Stop() {
  std::optional<std::string> unit = UnitPath();
  // Only root's installation has the service; an ordinary user may not stop it.
  if (!platform::RunsAsRoot()) return;
  // Only an installed unit is stopped, and only where systemd runs; the systemctl result is
  // ignored.
  if (unit && platform::NameExists(*unit) && platform::SystemdRunning()) platform::Systemctl({"stop", kUnitName});
}

bool StartupService::Remove(const std::string& mainFolder) {
  std::optional<std::string> unit = UnitPath();
  std::optional<std::string> logrotate = LogrotatePath();
  // Without a unit nothing else is touched and the caller sees false.
  if (!unit || !platform::NameExists(*unit)) return false;
  // disable --now also stops the service, so it no longer runs the program when the files go.
  if (platform::SystemdRunning()) platform::Systemctl({"disable", "--now", kUnitName});
  // Only the unit's removal decides the result; the logrotate file, the reload and the link are
  // removed as far as they can be.
  bool removed = platform::RemoveFile(*unit) == 0;
  if (logrotate) platform::RemoveFile(*logrotate);
  if (platform::SystemdRunning()) platform::Systemctl({"daemon-reload"});
  const std::string link = mainFolder + "/" + kAccessLogName;
  // Only a link is removed, so an access log that is a real file in the main folder stays.
  if (platform::IsSymbolicLink(link)) platform::RemoveFile(link);
  return removed;
}
