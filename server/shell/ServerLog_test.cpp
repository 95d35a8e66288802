/*
 * Checks the log's time text, its line format, how messages are cut, that lines from two threads
 * stay apart, and the whole-file reader, each in a temporary current folder. LogEntries gives each
 * log line without its time text and the comma after it.
 */
#include "server/shell/ServerLog.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <thread>

#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using testsupport::LogEntries;
using testsupport::TempCurrentDir;

// A year of 100 prints as 100, because %.02d pads to two digits but never shortens a number.
TEST(LogTimeText, YearIsCountedFrom1900) {
  struct tm when {};
  when.tm_mday = 5;
  when.tm_mon = 0;
  when.tm_year = 100;
  when.tm_hour = 8;
  when.tm_min = 4;
  when.tm_sec = 9;
  EXPECT_EQ("05/01/100-08:04:09", LogTimeText(when));
  when.tm_year = 99;
  when.tm_mday = 31;
  when.tm_mon = 11;
  when.tm_hour = 23;
  EXPECT_EQ("31/12/99-23:04:09", LogTimeText(when));
}

// The part before '-' is day/month/year.
std::string TodayText() {
  std::time_t now = std::time(nullptr);
  struct tm local {};
  localtime_r(&now, &local);
  std::string text = LogTimeText(local);
  return text.substr(0, text.find('-'));
}

TEST(LogMessage, WritesTimeLevelAndFormattedMessage) {
  TempCurrentDir dir;
  // The date is taken before and after the call, so a call across midnight still matches one of
  // them.
  std::string dayBefore = TodayText();
  LogMessage(2, "Version %s, Build %s", "1.0", "165");
  LogMessage(0, "Error writing %d into registry value %s: %s", -1, "FileId", "Is a directory\n");
  std::vector<std::string> lines = LogEntries(dir.Log());
  ASSERT_EQ(3u, lines.size()) << dir.Log();
  EXPECT_EQ("2, Version 1.0, Build 165", lines[0]);
  EXPECT_EQ("0, Error writing -1 into registry value FileId: Is a directory", lines[1]);
  EXPECT_EQ("", lines[2]);  // the system text's own line break

  // The time text is the local time of the call.
  std::string dayAfter = TodayText();
  std::string day = dir.Log().substr(0, dir.Log().find('-'));
  EXPECT_TRUE(day == dayBefore || day == dayAfter) << dir.Log();
}

TEST(LogMessage, CutsTheMessageAt1975Characters) {
  TempCurrentDir dir;
  // The 3000 characters are cut to 1975 by the precision in the line format.
  LogMessage(1, "%s", std::string(3000, 'x').c_str());
  std::vector<std::string> lines = LogEntries(dir.Log());
  ASSERT_EQ(1u, lines.size());
  EXPECT_EQ("1, " + std::string(1975, 'x'), lines[0]);
}

// The log is opened again for each line, so deleting it only loses earlier lines.
TEST(LogMessage, ADeletedLogIsCreatedAgainAndAnUnwritableOneIsSkipped) {
  TempCurrentDir dir;
  LogMessage(2, "first");
  fs::remove(dir.Path() / "Docuvelle Log.txt");
  LogMessage(2, "second");
  std::vector<std::string> lines = LogEntries(dir.Log());
  ASSERT_EQ(1u, lines.size());
  EXPECT_EQ("2, second", lines[0]);

  // A log that cannot be opened drops the line and nothing else happens.
  fs::remove(dir.Path() / "Docuvelle Log.txt");
  // With a folder in its place, fopen fails and the line is dropped without any error.
  fs::create_directory(dir.Path() / "Docuvelle Log.txt");
  LogMessage(2, "dropped");
  EXPECT_TRUE(fs::is_directory(dir.Path() / "Docuvelle Log.txt"));
}

// The log lock keeps each 1500-character line whole, so all 600 lines are exactly one writer's
// text.
TEST(LogMessage, LinesFromTwoThreadsNeverInterleave) {
  TempCurrentDir dir;
  const std::string a(1500, 'a');
  const std::string b(1500, 'b');
  auto writer = [](const std::string& text) {
    for (int i = 0; i < 300; ++i) LogMessage(3, "%s", text.c_str());
  };
  std::thread first(writer, a);
  std::thread second(writer, b);
  first.join();
  second.join();
  std::vector<std::string> lines = LogEntries(dir.Log());
  ASSERT_EQ(600u, lines.size());
  for (const std::string& line : lines) {
    ASSERT_TRUE(line == "3, " + a || line == "3, " + b) << line.substr(0, 80);
  }
}

TEST(ReadWholeFile, ReturnsTheExactBytes) {
  TempCurrentDir dir;
  // The CR, NUL and 0xff bytes show the file is read as binary, in full.
  const std::string content("%!PS\r\n\0binary\xff", 14);
  testsupport::WriteFile(dir.Path() / "doc.ps", content);
  std::optional<std::string> read = ReadWholeFile((dir.Path() / "doc.ps").string());
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(content, *read);
  EXPECT_EQ('\0', read->c_str()[read->size()]);
}

// An empty file gives none because a read of one item of size zero delivers no item, and none of
// the three cases logs anything.
TEST(ReadWholeFile, GivesNoneForEmptyMissingAndUnreadableFiles) {
  TempCurrentDir dir;
  testsupport::WriteFile(dir.Path() / "empty", "");
  EXPECT_FALSE(ReadWholeFile((dir.Path() / "empty").string()).has_value());
  EXPECT_FALSE(ReadWholeFile((dir.Path() / "missing").string()).has_value());
  EXPECT_FALSE(ReadWholeFile(dir.Path().string()).has_value());  // a folder
  EXPECT_EQ("", dir.Log());
}

}  // namespace
