/*
 * Checks that reopening appends instead of truncating, that after a rename it starts a new file at
 * the path, and that a disabled or unopenable log writes nothing.
 */
#include "server/http/AccessLog.h"

#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"

using testsupport::ReadFile;
using testsupport::TempDir;

namespace {

// Other fields keep their defaults; the expected " 200 0" endings below come from the default
// status and byte count.
AccessRecord RecordFor(const std::string& request) {
  AccessRecord record;
  record.host = "h";
  record.request = request;
  return record;
}

}  // namespace

TEST(AccessLogTest, ReopenKeepsEarlierLinesAndFollowsAMovedFile) {
  TempDir dir;
  const auto path = dir.Path() / "zanduServer.log";
  testsupport::WriteFile(path, "old line\n");

  AccessLog log;
  log.Reopen(path.string(), true);
  ASSERT_TRUE(log.IsOpen());
  log.Write(RecordFor("/one"));
  // The open stream still points at the moved file, so "/one" ends up in rotated.log.
  std::filesystem::rename(path, dir.Path() / "rotated.log");
  log.Reopen(path.string(), true);  // as after a log rotation
  log.Write(RecordFor("/two"));
  log.Close();

  const std::string rotated = ReadFile(dir.Path() / "rotated.log");
  // The old content is kept, and the first new line begins with the host and the "- -" ident and
  // authuser.
  EXPECT_EQ(rotated.rfind("old line\nh - - [", 0), 0u);
  EXPECT_NE(rotated.find("\"/one\" 200 0\n"), std::string::npos);
  EXPECT_NE(ReadFile(path).find("\"/two\" 200 0\n"), std::string::npos);
  EXPECT_EQ(ReadFile(path).find("/one"), std::string::npos);
}

TEST(AccessLogTest, DisabledOrUnopenableLogWritesNothing) {
  TempDir dir;
  AccessLog log;
  log.Reopen((dir.Path() / "disabled.log").string(), false);
  EXPECT_FALSE(log.IsOpen());
  log.Write(RecordFor("/x"));
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "disabled.log"));

  // The folder is missing, so the open fails; the Write and Flush after it must not fail.
  log.Reopen((dir.Path() / "missing-folder" / "a.log").string(), true);
  EXPECT_FALSE(log.IsOpen());
  log.Write(RecordFor("/x"));
  log.Flush();
}
