/*
 * Checks each result of CheckAccess.
 */
#include "server/http/AccessCheck.h"

#include <gtest/gtest.h>

TEST(AccessCheckTest, ConfigurationFileAnywhereIsRefused) {
  // The substring match refuses any path that contains "config.cfg" anywhere, not only that exact
  // file name.
  for (const char* path : {"/srv/web/config.cfg", "/srv/web/sub/config.cfg.bak", "/srv/web/xconfig.cfg"}) {
    EXPECT_EQ(CheckAccess(path, "", "", false), kAccessRefused) << path;
  }
  EXPECT_EQ(CheckAccess("/srv/web/config.txt", "", "", false), kAccessGranted);
}

TEST(AccessCheckTest, OverlongOrUnknownPathIsRefused) {
  EXPECT_EQ(CheckAccess("/srv/web/" + std::string(300, 'n'), "", "", false), kAccessRefused);
  EXPECT_EQ(CheckAccess("", "", "", false), kAccessRefused);
}

TEST(AccessCheckTest, AuthenticationWhenRequired) {
  // A user without a password is asked to log in; when both are present, nothing is sent.
  EXPECT_EQ(CheckAccess("/srv/web/a.txt", "u", "", true), kAccessNeedsLogin);
  EXPECT_EQ(CheckAccess("/srv/web/a.txt", "u", "p", true), kAccessNoReply);
}
