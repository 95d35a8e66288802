#include "setup/ShortcutManager.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <vector>

#include "platform/AsciiText.h"
#include "platform/DesktopEntry.h"
#include "platform/ErrorText.h"
#include "platform/Files.h"
#include "platform/Shell.h"
#include "platform/SystemAccount.h"
#include "platform/Trash.h"
#include "setup/FolderCheck.h"
#include "setup/Messages.h"

namespace {

constexpr char kShortcutName[] = "Docuvelle";
constexpr char kShortcutExtension[] = ".desktop";

// "." and ".." do not make a folder non-empty, nor does any other name
// that starts with "..": the check looks at the first two characters only.
bool IsDotFolderName(const char* name) { return name[0] == '.' && (name[1] == '\0' || name[1] == '.'); }

bool IsEmptyFolder(const std::string& folder) {
  std::optional<std::vector<std::string>> names = platform::FolderEntries(folder);
  if (!names) return true;
  for (const std::string& name : *names) {
    platform::FileStatus status;
    bool isFolder = platform::LinkStatusOf(folder + "/" + name, status) == 0 && status.kind == platform::FileKind::kFolder;
    if (!isFolder || !IsDotFolderName(name.c_str())) return false;
  }
  return true;
}

}  // namespace

bool ShortcutManager::prepareGroupFolder(const std::string& group) {
  buffer_.clear();
  std::optional<std::string> folder = platform::StartMenuGroupFolder(group);
  if (!folder || folder->size() >= kMaxPath) return false;
  buffer_ = *folder;
  platform::FileStatus status;
  if (int error = platform::StatusOf(buffer_, status)) {
    if (error != ENOENT) return false;
    createFolder(buffer_);
  }
  return true;
}

bool ShortcutManager::createFolder(const std::string& path) {
  // The menu folders need not exist yet on a fresh system (the user's
  // applications folder comes with the first entry), so the missing parents
  // are made too. The result is not
  // examined: saving the shortcut reports any failure.
  std::error_code ignored;
  std::filesystem::create_directories(path, ignored);
  return true;
}

bool ShortcutManager::addShortcut(const std::string& group, const std::string& mainFolder) {
  if (!prepareGroupFolder(group)) return false;
  buffer_ += std::string("/") + kShortcutName + kShortcutExtension;
  if (buffer_.size() >= kMaxPath) return false;
  ShortcutDesc desc;
  desc.target = mainFolder + "/" + kShortcutName;
  desc.flags = ShortcutDesc::kWorkingFolder;
  desc.workingFolder = mainFolder;
  return createLink(buffer_, desc) >= 0;
}

int ShortcutManager::createLink(const std::string& linkPath, const ShortcutDesc& desc) {
  platform::DesktopEntry entry;
  entry.name = kShortcutName;
  entry.target = desc.target;
  if (desc.flags & ShortcutDesc::kArguments) entry.arguments = desc.arguments;
  if (desc.flags & ShortcutDesc::kDescription) entry.comment = desc.description;
  if (desc.flags & ShortcutDesc::kIcon) entry.icon = desc.iconFile;
  if (desc.flags & ShortcutDesc::kWorkingFolder) entry.workingFolder = desc.workingFolder;
  // A desktop entry has no show command or hotkey.
  int error = platform::WriteDesktopEntry(linkPath, entry);
  if (error != 0) {
    trace(1, "Error saving shortcut : %s.", linkPath.c_str());
    return -error;
  }
  return 0;
}

bool ShortcutManager::removeShortcut(void* ownerWindow, const std::string& group) {
  buffer_.clear();
  std::optional<std::string> folder = platform::StartMenuGroupFolder(group);
  if (!folder) return false;
  std::string groupFolder = *folder;
  buffer_ = groupFolder + "/" + kShortcutName + kShortcutExtension;
  if (buffer_.size() >= kMaxPath) return false;
  if (!deleteLinkFile(ownerWindow, buffer_)) return false;
  // The Startup group is the desktop's autostart folder, which other
  // programs share and the desktop owns: it stays even when empty. Only
  // our own menu group goes with its last entry.
  if (!platform::EqualsIgnoringCase(group, "Startup")) removeFolderIfEmpty(groupFolder);
  return true;
}

namespace {

constexpr char kStartupGroup[] = "Startup";

bool SystemInstallation() { return platform::RunsAsRoot(); }

}  // namespace

bool ShortcutManager::addStartup(const StartupService::Settings& settings) {
  if (!SystemInstallation()) return addShortcut(kStartupGroup, settings.mainFolder);
  if (!StartupService().Install(settings)) return false;
  // The autostart entry would start a second server at every login.
  std::optional<std::string> autostart = platform::AutostartFolder();
  if (autostart) {
    const std::string entry = *autostart + "/" + kShortcutName + kShortcutExtension;
    if (platform::NameExists(entry)) deleteLinkFile(nullptr, entry);
  }
  return true;
}

bool ShortcutManager::removeStartup(const std::string& mainFolder) {
  if (!SystemInstallation()) return removeShortcut(nullptr, kStartupGroup);
  bool removedUnit = StartupService().Remove(mainFolder);
  // An installation by an earlier Setup has the autostart entry instead.
  bool removedEntry = removeShortcut(nullptr, kStartupGroup);
  return removedUnit || removedEntry;
}

bool ShortcutManager::deleteLinkFile(void* /*ownerWindow*/, const std::string& path) {
  return platform::MoveToTrash(path) == 0;
}

bool ShortcutManager::removeFolderIfEmpty(const std::string& folder) {
  if (!IsEmptyFolder(folder)) return true;
  int error = platform::RemoveFolder(folder);
  if (error == 0) return true;
  std::string text = platform::SystemMessageText(error).value_or("");
  if (text.size() > 1000) text.resize(1000);
  showMessage("Error %s removing directory %s", text.c_str(), folder.c_str());
  return false;
}
