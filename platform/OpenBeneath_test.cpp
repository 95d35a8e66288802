/*
 * Checks the two helpers that need no folder tree: DescriptorPath names an open folder and gives
 * empty for a bad descriptor, and IsInsideFolder matches only whole path components.
 */
#include "platform/OpenBeneath.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

TEST(DescriptorPathTest, NamesTheOpenFolder) {
  const int fd = ::open("/usr/include", O_PATH | O_DIRECTORY);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(platform::DescriptorPath(fd), "/usr/include");
  ::close(fd);
  EXPECT_EQ(platform::DescriptorPath(-1), "");
}

TEST(IsInsideFolderTest, PrefixOnSeparatorBoundaries) {
  EXPECT_TRUE(platform::IsInsideFolder("/srv/web", "/srv/web"));
  EXPECT_TRUE(platform::IsInsideFolder("/srv/web/a", "/srv/web"));
  EXPECT_TRUE(platform::IsInsideFolder("/srv/web/a", "/"));
  EXPECT_FALSE(platform::IsInsideFolder("/srv/web2/a", "/srv/web"));
  EXPECT_FALSE(platform::IsInsideFolder("/x/srv/web/a", "/srv/web"));
  // An empty folder contains nothing, not even an absolute path.
  EXPECT_FALSE(platform::IsInsideFolder("/a", ""));
}
