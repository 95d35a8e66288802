// The notification-area icon of the main window. A headless machine has no
// notification area: this object keeps the icon that would be shown and
// its tooltip, so that the idle and busy states can be observed; nothing
// is drawn.
#pragma once

#include <string>

#include "platform/MessageLoop.h"

class CTrayIcon {
 public:
  // Icon indexes: 0 the application icon, 1 idle, 2 busy.
  static constexpr int kApplicationIcon = 0;
  static constexpr int kIdleIcon = 1;
  static constexpr int kBusyIcon = 2;

  // When active (the system supports notification icons), adds the icon
  // with the application icon; when not, every operation does nothing.
  CTrayIcon(platform::Window* owner, unsigned callbackMessage, std::string tooltip, bool active = true);
  ~CTrayIcon();  // removes the icon from the notification area
  CTrayIcon(const CTrayIcon&) = delete;
  CTrayIcon& operator=(const CTrayIcon&) = delete;

  void SetIcon(int index);

  bool Active() const { return active_; }
  bool Shown() const { return shown_; }
  int IconIndex() const { return icon_; }
  const std::string& Tooltip() const { return tooltip_; }
  unsigned CallbackMessage() const { return callbackMessage_; }
  platform::Window* Owner() const { return owner_; }

 private:
  platform::Window* owner_;
  unsigned callbackMessage_;
  std::string tooltip_;
  bool active_;
  bool shown_ = false;
  int icon_ = kApplicationIcon;
};
