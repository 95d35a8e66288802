/*
 * Checks that AccessRecord::Line() writes the log line field by field, escapes and cuts the
 * request field, and that a fresh record starts with its defaults.
 */
#include "server/http/AccessRecord.h"

#include <gtest/gtest.h>

namespace {

// Formats the time exactly as the expected bracket text, in local time, so the expectations hold
// in any time zone.
std::string LocalTimeText(std::time_t time) {
  struct tm local {};
  localtime_r(&time, &local);
  char text[64];
  std::strftime(text, sizeof text, "%d/%b/%Y %H:%M:%S", &local);
  return text;
}

std::string Repeat(const std::string& text, std::size_t times) {
  std::string repeated;
  for (std::size_t i = 0; i < times; ++i) repeated += text;
  return repeated;
}

}  // namespace

TEST(AccessRecordTest, LineInCommonLogForm) {
  AccessRecord record;
  record.host = "127.0.0.1";
  record.time = 921406925;  // March 1999
  record.request = "/srv/webdocs/a b.txt";
  record.status = 404;
  record.bytes = 5000000000LL;  // counts beyond 32 bits
  EXPECT_EQ(record.Line(), "127.0.0.1 - - [" + LocalTimeText(record.time) +
                               "] \"/srv/webdocs/a b.txt\" 404 5000000000\n");
}

TEST(AccessRecordTest, RequestIsEscapedAndCut) {
  AccessRecord record;
  record.host = "h";
  // The time stays at its default 0, so every case shares this prefix.
  const std::string prefix = "h - - [" + LocalTimeText(0) + "] \"";
  struct Case {
    std::string request;
    std::string field;
  };
  // The last two cases show the cut counts output characters: 5000 plain bytes keep 2048, while
  // each control byte becomes four characters, so only 2048 / 4 = 512 of the 1000 escapes fit
  // before "...".
  const Case cases[] = {
      {"/a\x1B[2J\"b\\c\n", "/a\\x1B[2J\\x22b\\x5Cc\\x0A"},
      {"/M\xC3\xBCller~", "/M\\xC3\\xBCller~"},
      {std::string(5000, 'x'), std::string(AccessRecord::kMaxRequestField, 'x') + "..."},
      {std::string(1000, '\x01'), Repeat("\\x01", AccessRecord::kMaxRequestField / 4) + "..."},
  };
  for (const Case& c : cases) {
    record.request = c.request;
    EXPECT_EQ(record.Line(), prefix + c.field + "\" 200 0\n");
  }
}

TEST(AccessRecordTest, FreshRecordDefaults) {
  AccessRecord record;
  EXPECT_EQ(record.ident, "-");
  EXPECT_EQ(record.authuser, "-");
  EXPECT_EQ(record.status, 200);
  EXPECT_EQ(record.bytes, 0);
  // An empty host still takes its place, so the line starts with a space.
  EXPECT_EQ(record.Line(), " - - [" + LocalTimeText(0) + "] \"\" 200 0\n");
}
