/*
 * Keeps the tray icon's state instead of drawing it; an inactive icon is never shown and keeps
 * index 0.
 */
#include "server/shell/CTrayIcon.h"

CTrayIcon::CTrayIcon(platform::Window* owner, unsigned callbackMessage, std::string tooltip, bool active)
    : owner_(owner), callbackMessage_(callbackMessage), tooltip_(std::move(tooltip)), active_(active) {
  if (active_) shown_ = true;
}

CTrayIcon::~CTrayIcon() { shown_ = false; }

void CTrayIcon::SetIcon(int index) {
  if (!active_) return;
  // Indexes outside 0 to 2 are ignored.
  if (index < kApplicationIcon || index > kBusyIcon) return;
  icon_ = index;
}
