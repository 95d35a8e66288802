/*
 * Builds a temporary tree and checks WebFolder::Open against it. The tree holds a web folder and a
 * sibling whose name starts with the web folder's name. It also holds a file one level up and
 * three symbolic links. Paths that resolve inside open and report where the descriptor really is,
 * and paths that leave fail with EXDEV. A missing file gives ENOENT, a replaced folder is picked
 * up, and a pipe opens without blocking.
 */
#include "server/http/WebFolder.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "platform/Files.h"
#include "platform/OpenBeneath.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

class WebFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(web_ / "sub");
    testsupport::WriteFile(web_ / "a.txt", "a");
    testsupport::WriteFile(dir_.Path() / "main" / "x.txt", "x");
    // "webdocs2" begins with "webdocs", so "../webdocs2/y.txt" shows that leaving is judged by
    // folder, not by the path as a string.
    testsupport::WriteFile(web_.string() + "2/y.txt", "y");
    // An absolute link target is refused even though it names a file inside the folder, as the
    // refusal test expects.
    fs::create_symlink(web_ / "a.txt", web_ / "absolute-link");
    fs::create_symlink("../a.txt", web_ / "sub" / "inside-link");
    // From sub, "../../x.txt" resolves to main/x.txt, one level above the web folder.
    fs::create_symlink("../../x.txt", web_ / "sub" / "outside-link");
  }

  // The errno of a failed open, or 0 with the canonical path of what opened.
  std::pair<int, std::string> Open(const std::string& relative) {
    // Every call passes time 1, so within a test the folder is opened once and then reused.
    const WebFolder::Opened opened = folder_.Open(web_.string(), relative, 1);
    if (opened.fd < 0) return {opened.error, ""};
    // The path told must be where the descriptor really is.
    EXPECT_EQ(opened.path, platform::DescriptorPath(opened.fd)) << relative;
    platform::Close(opened.fd);
    return {0, opened.path};
  }

  testsupport::TempDir dir_;
  fs::path web_ = dir_.Path() / "main" / "webdocs";
  WebFolder folder_;
};

TEST_F(WebFolderTest, PathsThatStayInsideOpen) {
  const std::string a = (web_ / "a.txt").string();
  const struct {
    const char* relative;
    std::string opens;
  } cases[] = {
      {"a.txt", a}, {"sub/../a.txt", a}, {"sub/inside-link", a}, {"", web_.string()}, {"sub/./", (web_ / "sub").string()},
      {"sub//inside-link", a},
  };
  for (const auto& c : cases) EXPECT_EQ(Open(c.relative), std::make_pair(0, c.opens)) << c.relative;
}

TEST_F(WebFolderTest, PathsThatWouldLeaveAreRefusedWhetherOrNotTheTargetExists) {
  for (const char* relative : {"../x.txt", "../missing.txt", "../webdocs2/y.txt", "/etc/passwd", "sub/outside-link",
                               "absolute-link", "../../../../../../etc/shadow"}) {
    EXPECT_EQ(Open(relative).first, EXDEV) << relative;
  }
}

TEST_F(WebFolderTest, MissingFileAndReplacedFolder) {
  EXPECT_EQ(Open("nothing.txt").first, ENOENT);
  // The folder is replaced under a running server: a later second sees the new one.
  fs::rename(web_, dir_.Path() / "old-webdocs");
  fs::create_directories(web_);
  testsupport::WriteFile(web_ / "new.txt", "n");
  // Time 2 differs from the earlier 1, so Refresh opens the folder anew and finds new.txt, which
  // the renamed old folder lacks.
  const WebFolder::Opened opened = folder_.Open(web_.string(), "new.txt", 2);
  EXPECT_GE(opened.fd, 0);
  platform::Close(opened.fd);
}

TEST_F(WebFolderTest, APipeOpensWithoutWaitingForAWriter) {
  testsupport::MakeFifo(web_ / "pipe");
  const int fd = folder_.Open(web_.string(), "pipe", 1).fd;
  ASSERT_GE(fd, 0);
  // What the descriptor names, asked through its entry in /proc.
  EXPECT_TRUE(fs::is_fifo(fs::status("/proc/self/fd/" + std::to_string(fd))));
  platform::Close(fd);
}
