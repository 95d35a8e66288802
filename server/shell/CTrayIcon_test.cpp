/*
 * Checks the recorded tray icon state both with and without notification-area support.
 */
#include "server/shell/CTrayIcon.h"

#include <gtest/gtest.h>

#include "server/shell/WindowMessages.h"

TEST(CTrayIconTest, ActiveIconStartsWithTheApplicationIconAndFollowsSetIcon) {
  CTrayIcon tray(nullptr, kMsgTrayNotify, "Docuvelle");
  EXPECT_TRUE(tray.Shown());
  // Before any SetIcon, the index is the application icon.
  EXPECT_EQ(tray.IconIndex(), CTrayIcon::kApplicationIcon);
  EXPECT_EQ(tray.Tooltip(), "Docuvelle");
  EXPECT_EQ(tray.CallbackMessage(), 1026u);
  tray.SetIcon(CTrayIcon::kBusyIcon);
  EXPECT_EQ(tray.IconIndex(), 2);
  // An index past the busy icon is ignored, so the busy icon stays.
  tray.SetIcon(7);  // there are three icons only
  EXPECT_EQ(tray.IconIndex(), 2);
}

TEST(CTrayIconTest, InactiveIconDoesNothing) {
  CTrayIcon tray(nullptr, kMsgTrayNotify, "Docuvelle", false);
  EXPECT_FALSE(tray.Shown());
  tray.SetIcon(CTrayIcon::kIdleIcon);
  EXPECT_EQ(tray.IconIndex(), CTrayIcon::kApplicationIcon);
}
