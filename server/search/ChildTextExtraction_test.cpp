#include "server/search/ChildTextExtraction.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "server/shell/ServerSettings.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

// The child is a small script standing in for the server's own program: it
// gets the same arguments (--convert GSPATH DEVICE DOCUMENT OUTPUT) and
// behaves as its test says.
class ChildTextExtractionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = Settings();
    Settings().GSPath = "/interpreter";
  }
  void TearDown() override { Settings() = saved_; }

  std::string Program(const std::string& body) { return testsupport::WriteStandInChild(dir_.Path(), body); }

  testsupport::TempCurrentDir dir_;
  ServerSettings saved_;
};

TEST_F(ChildTextExtractionTest, TheChildGetsTheTextDeviceAndItsOutputIsTheText) {
  ChildTextExtraction extraction(
      Program("echo \"$1 $2 $3 $4\" > \"$out\"; echo \"$TMPDIR\" > \"" + (dir_.Path() / "tmpdir").string() + "\""),
      nullptr);
  EXPECT_EQ(extraction.Text("/data/7.ps"), "--convert /interpreter txtwrite /data/7.ps\n");
  // The private folder the child worked in is gone.
  const std::string tmpdir = testsupport::ReadFile(dir_.Path() / "tmpdir");
  ASSERT_FALSE(tmpdir.empty());
  EXPECT_FALSE(fs::exists(tmpdir.substr(0, tmpdir.size() - 1)));
}

// What a child wrote before it failed, crashed or ran out of time is kept;
// the end is logged, and the wait ends at the time limit.
TEST_F(ChildTextExtractionTest, AFailingCrashingOrLoopingChildGivesWhatItWrote) {
  Settings().ConversionTimeLimit = 1;
  struct Case {
    const char* body;
    const char* logged;
  };
  for (const Case& c : {Case{"echo partial > \"$out\"; exit 1", "ended with a failure"},
                        Case{"echo partial > \"$out\"; kill -SEGV $$", "ended by signal Segmentation fault"},
                        Case{"echo partial > \"$out\"; while :; do :; done", "ended at its time limit"}}) {
    ChildTextExtraction extraction(Program(c.body), nullptr);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(extraction.Text("/data/8.ps"), "partial\n") << c.body;
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10)) << c.body;
    EXPECT_NE(dir_.Log().find("text extraction of /data/8.ps " + std::string(c.logged)), std::string::npos)
        << c.body << "\n" << dir_.Log();
  }
}

TEST_F(ChildTextExtractionTest, AChildThatWritesNothingOrCannotStartGivesNoText) {
  ChildTextExtraction silent(Program("exit 0"), nullptr);
  EXPECT_EQ(silent.Text("/data/9.ps"), "");
  ChildTextExtraction missing((dir_.Path() / "no-such-program").string(), nullptr);
  EXPECT_EQ(missing.Text("/data/9.ps"), "");
}

TEST_F(ChildTextExtractionTest, TitlesComeFromTheLookup) {
  ChildTextExtraction extraction(Program("exit 0"), [](std::int32_t id) -> std::optional<std::string> {
    if (id == 4) return "Submitted";
    return std::nullopt;
  });
  EXPECT_EQ(extraction.Title(4), "Submitted");
  EXPECT_EQ(extraction.Title(5), std::nullopt);
  EXPECT_EQ(ChildTextExtraction(Program("exit 0"), nullptr).Title(4), std::nullopt);
}
