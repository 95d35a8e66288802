#include "platform/FolderWatch.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>

#include "platform/SignalBlock.h"
#include "tests/support/TestSupport.h"

namespace {

TEST(FolderWatchTest, ReportsFilesWrittenAndFilesMovedIn) {
  // The watch holds the stop signals back; the test process gets them back.
  const platform::SignalBlock restoreSignals({SIGINT, SIGTERM});
  testsupport::TempDir folder;
  std::filesystem::create_directory(folder.Path() / "watched");
  platform::FolderWatch watch((folder.Path() / "watched").string());
  ASSERT_EQ(watch.Error(), 0);

  testsupport::WriteFile(folder.Path() / "watched" / "written.pdf", "%PDF");
  testsupport::WriteFile(folder.Path() / "outside.ps", "%!PS");
  std::filesystem::rename(folder.Path() / "outside.ps", folder.Path() / "watched" / "moved.ps");

  // The kernel queued the events as the files changed; one wait takes them.
  const std::optional<std::vector<std::string>> names = watch.Next();
  ASSERT_TRUE(names.has_value());
  EXPECT_EQ(*names, (std::vector<std::string>{"written.pdf", "moved.ps"}));
  EXPECT_FALSE(watch.StopRequested());
}

TEST(FolderWatchTest, AFolderThatIsNotThereCannotBeWatched) {
  const platform::SignalBlock restoreSignals({SIGINT, SIGTERM});
  testsupport::TempDir folder;
  platform::FolderWatch watch((folder.Path() / "missing").string());
  EXPECT_EQ(watch.Error(), ENOENT);
}

}  // namespace
