#include "server/http/AccessCheck.h"

#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

class AccessCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(web_ / "sub");
    testsupport::WriteFile(web_ / "a.txt", "a");
    testsupport::WriteFile(dir_.Path() / "main" / "x.txt", "x");
  }
  std::string WebFolder() const { return web_.string() + "/"; }

  testsupport::TempDir dir_;
  fs::path web_ = dir_.Path() / "main" / "webdocs";
};

TEST_F(AccessCheckTest, PathsInsideTheWebFolderAreGrantedInCanonicalForm) {
  std::string path = WebFolder() + "sub/../a.txt";
  EXPECT_EQ(CheckAccess(path, WebFolder(), "", "", false), kAccessGranted);
  EXPECT_EQ(path, (web_ / "a.txt").string());

  std::string folder = WebFolder();
  EXPECT_EQ(CheckAccess(folder, WebFolder(), "", "", false), kAccessGranted);
  std::string doubled = WebFolder() + "/sub/./";
  EXPECT_EQ(CheckAccess(doubled, WebFolder(), "", "", false), kAccessGranted);
}

TEST_F(AccessCheckTest, PathsLeavingTheWebFolderAreRefused) {
  std::string up = WebFolder() + "../x.txt";
  EXPECT_EQ(CheckAccess(up, WebFolder(), "", "", false), kAccessRefused);

  // A path outside whose text embeds the web folder's text.
  const fs::path other = dir_.Path() / "other";
  const std::string embedded = (other / web_.relative_path()).string();
  testsupport::WriteFile(embedded + "/file.txt", "secret");
  std::string sneaky = WebFolder() + "../../other" + web_.string() + "/file.txt";
  EXPECT_EQ(CheckAccess(sneaky, WebFolder(), "", "", false), kAccessRefused);
  EXPECT_NE(sneaky.find(web_.string()), std::string::npos);

  // A sibling whose name starts with the folder's name.
  testsupport::WriteFile(web_.string() + "2/y.txt", "y");
  std::string sibling = WebFolder() + "../webdocs2/y.txt";
  EXPECT_EQ(CheckAccess(sibling, WebFolder(), "", "", false), kAccessRefused);
}

TEST_F(AccessCheckTest, ConfigurationFileAnywhereIsRefused) {
  for (const char* name : {"config.cfg", "sub/config.cfg.bak", "xconfig.cfg"}) {
    std::string path = WebFolder() + name;
    EXPECT_EQ(CheckAccess(path, WebFolder(), "", "", false), kAccessRefused) << name;
  }
}

TEST_F(AccessCheckTest, OverlongCanonicalPathIsRefused) {
  std::string path = WebFolder() + std::string(300, 'n');
  EXPECT_EQ(CheckAccess(path, WebFolder(), "", "", false), kAccessRefused);
}

TEST_F(AccessCheckTest, AuthenticationWhenRequired) {
  std::string path = WebFolder() + "a.txt";
  EXPECT_EQ(CheckAccess(path, WebFolder(), "u", "", true), kAccessNeedsLogin);
  EXPECT_EQ(CheckAccess(path, WebFolder(), "u", "p", true), kAccessNoReply);
}

TEST(IsInsideFolderTest, PrefixOnSeparatorBoundaries) {
  EXPECT_TRUE(IsInsideFolder("/srv/web", "/srv/web"));
  EXPECT_TRUE(IsInsideFolder("/srv/web/a", "/srv/web"));
  EXPECT_FALSE(IsInsideFolder("/srv/web2/a", "/srv/web"));
  EXPECT_FALSE(IsInsideFolder("/x/srv/web/a", "/srv/web"));
  EXPECT_FALSE(IsInsideFolder("/a", ""));
}
