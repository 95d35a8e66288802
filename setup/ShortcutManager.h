// Puts the server's shortcut into a Start Menu group and takes it out
// again. Shortcuts are desktop entries named "Docuvelle.desktop"; the
// group "Startup" is the autostart folder (platform/Shell.h) for an
// ordinary user, and the service unit (setup/StartupService.h) for root.
#pragma once

#include <string>

#include "setup/ShortcutDesc.h"
#include "setup/StartupService.h"

class ShortcutManager {
 public:
  ShortcutManager() = default;
  ShortcutManager(const ShortcutManager&) = delete;
  ShortcutManager& operator=(const ShortcutManager&) = delete;

  // The shortcut to main folder + "/Docuvelle", working in the main folder.
  bool addShortcut(const std::string& group, const std::string& mainFolder);
  // Deletes the group's shortcut to the trash and the group folder when it
  // is then empty. ownerWindow is not used: on a terminal no dialog needs
  // an owner.
  bool removeShortcut(void* ownerWindow, const std::string& group);

  // The Startup group: a root installation starts the server with the
  // machine as a service (and drops an autostart entry an earlier
  // installation left); an ordinary user's gets the autostart entry.
  bool addStartup(const StartupService::Settings& settings);
  bool removeStartup(const std::string& mainFolder);

  // Leaves the group folder's path in the buffer, creating the folder.
  bool prepareGroupFolder(const std::string& group);
  static bool createFolder(const std::string& path);
  // 0 or more on success, a negative errno value on failure.
  static int createLink(const std::string& linkPath, const ShortcutDesc& desc);
  static bool deleteLinkFile(void* ownerWindow, const std::string& path);
  static bool removeFolderIfEmpty(const std::string& folder);

  const std::string& Buffer() const { return buffer_; }

 private:
  std::string buffer_;  // the group folder, then the shortcut file
};
