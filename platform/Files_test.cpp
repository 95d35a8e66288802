/*
 * Tests the plain file calls: large writes and reads through a file and a pipe, and what Exists,
 * IsRegularFile and IsFolder report with links followed. It also checks that ReadExactly fills
 * only a buffer the file can fill, and StatusOf and AccessError on files, folders and missing
 * names.
 */
#include "platform/Files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <thread>

#include "platform/FileHandle.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using testsupport::TempDir;

TEST(FilesTest, WhatIsWrittenInPiecesIsReadBackWhole) {
  TempDir dir;
  const std::string path = (dir.Path() / "big").string();
  // Larger than one read, with every byte value, so no piece is lost or cut.
  std::string content;
  // i * 7 cast to char runs through every byte value, zero included, so a read that stopped at a
  // zero byte would show.
  for (int i = 0; i < 200000; ++i) content.push_back(static_cast<char>(i * 7));
  {
    platform::FileHandle file(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    ASSERT_GE(file.Get(), 0);
    EXPECT_EQ(platform::WriteAll(file.Get(), content), 0);
  }
  EXPECT_EQ(platform::ReadAll(path), content);
  // A missing file gives none, not an empty string.
  EXPECT_EQ(platform::ReadAll((dir.Path() / "missing").string()), std::nullopt);
}

TEST(FilesTest, APipeIsReadToItsEnd) {
  int ends[2];
  ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
  platform::FileHandle reader(ends[0]);
  const std::string content(300000, 'x');
  // The writer needs its own thread, since 300000 bytes exceed what a pipe holds and it blocks
  // until the reader drains it. Its end closes when the thread finishes, which gives ReadAll the
  // pipe's end.
  std::thread writer([&] {
    platform::FileHandle end(ends[1]);
    platform::WriteAll(end.Get(), content);
  });
  // ReadAll appends, so the text already in bytes must stay in front.
  std::string bytes = "before:";
  EXPECT_EQ(platform::ReadAll(reader.Get(), bytes), 0);
  writer.join();
  EXPECT_EQ(bytes, "before:" + content);
}

TEST(FilesTest, KindsOfPath) {
  TempDir dir;
  const fs::path file = dir.Path() / "file";
  testsupport::WriteFile(file, "x");
  fs::create_symlink(file, dir.Path() / "link");
  // The target name does not exist, so followed the link names nothing and all three checks are
  // false.
  fs::create_symlink(dir.Path() / "gone", dir.Path() / "dangling");
  struct Case {
    fs::path path;
    bool exists, regular, folder;
  };
  for (const Case& c : {Case{file, true, true, false}, Case{dir.Path(), true, false, true},
                        Case{dir.Path() / "link", true, true, false},
                        Case{dir.Path() / "dangling", false, false, false},
                        Case{dir.Path() / "missing", false, false, false}}) {
    SCOPED_TRACE(c.path.string());
    EXPECT_EQ(platform::Exists(c.path), c.exists);
    EXPECT_EQ(platform::IsRegularFile(c.path), c.regular);
    EXPECT_EQ(platform::IsFolder(c.path), c.folder);
  }
}

TEST(FilesTest, ReadExactlyWantsTheWholeLength) {
  TempDir dir;
  const std::string path = (dir.Path() / "file").string();
  testsupport::WriteFile(path, std::string(100000, 'a') + "b");
  platform::FileHandle file(platform::OpenForReading(path));
  ASSERT_GE(file.Get(), 0);
  platform::FileStatus status;
  ASSERT_EQ(platform::StatusOf(file.Get(), status), 0);
  EXPECT_EQ(status.kind, platform::FileKind::kRegular);
  std::string bytes(static_cast<std::size_t>(status.size), '\0');
  EXPECT_TRUE(platform::ReadExactly(file.Get(), bytes));
  EXPECT_EQ(bytes, std::string(100000, 'a') + "b");
  // A file that shrank since it was measured does not fill the buffer.
  std::string longer(bytes.size() + 1, '\0');
  // 100002 bytes are asked of a 100001-byte file: the end comes first, so the result is false.
  EXPECT_FALSE(platform::ReadExactly(file.Get(), longer));
}

TEST(FilesTest, StatusOfAPath) {
  TempDir dir;
  testsupport::WriteFile(dir.Path() / "file", "12345");
  platform::FileStatus status;
  ASSERT_EQ(platform::StatusOf((dir.Path() / "file").string(), status), 0);
  EXPECT_EQ(status.kind, platform::FileKind::kRegular);
  EXPECT_EQ(status.size, 5);
  ASSERT_EQ(platform::StatusOf(dir.Path().string(), status), 0);
  EXPECT_EQ(status.kind, platform::FileKind::kFolder);
  EXPECT_EQ(platform::StatusOf((dir.Path() / "missing").string(), status), ENOENT);
  EXPECT_EQ(platform::AccessError((dir.Path() / "missing").string(), platform::kMayRead), ENOENT);
  // The temporary folder belongs to the test, so reading, writing and entering it together give 0.
  EXPECT_EQ(platform::AccessError(dir.Path().string(), platform::kMayRead | platform::kMayWrite | platform::kMayEnter), 0);
}

}  // namespace
