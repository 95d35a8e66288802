#include "server/search/ChildConversions.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

#include "platform/MessageLoop.h"
#include "server/shell/ServerSettings.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

// The child is a small script standing in for the server's own program: it
// gets the same arguments (--convert GSPATH DEVICE DOCUMENT OUTPUT) and
// behaves as its test says.
class ChildConversionsTest : public ::testing::Test {
 protected:
  void SetUp() override { saved_ = Settings(); }
  void TearDown() override { Settings() = saved_; }

  std::string Program(const std::string& body) {
    const fs::path script = dir_.Path() / "child.sh";
    testsupport::WriteFile(script, "#!/bin/sh\nout=\"$5\"\n" + body + "\n");
    fs::permissions(script, fs::perms::owner_all);
    return script.string();
  }

  struct Result {
    bool converted = false;
    std::string outputPath;
    bool outputExistedThen = false;
  };

  // Starts one conversion and runs the loop until it is done.
  std::optional<Result> Convert(ChildConversions& conversions) {
    std::optional<Result> result;
    const bool started = conversions.Start("/no/such/doc.ps", "pdfwrite", "out.pdf",
                                           [&](bool converted, const std::string& outputPath) {
                                             result = Result{converted, outputPath, fs::exists(outputPath)};
                                           });
    if (!started) return std::nullopt;
    auto& context = platform::MessageLoop::Instance().Context();
    context.restart();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!result && std::chrono::steady_clock::now() < deadline) {
      context.run_one_for(std::chrono::milliseconds(100));
    }
    return result;
  }

  testsupport::TempDir dir_;
  ServerSettings saved_;
};

TEST_F(ChildConversionsTest, AFinishedConversionHandsOverItsFileThenItsFolderGoes) {
  ChildConversions conversions(Program("echo converted > \"$out\""));
  const auto result = Convert(conversions);
  ASSERT_TRUE(result);
  EXPECT_TRUE(result->converted);
  EXPECT_TRUE(result->outputExistedThen);
  EXPECT_FALSE(fs::exists(fs::path(result->outputPath).parent_path()));
}

// A child that crashes half-way, or fails, or runs past the time limit,
// is a failed conversion: the part it wrote is gone with its folder.
TEST_F(ChildConversionsTest, ACrashingFailingOrLoopingChildIsAFailedConversion) {
  Settings().ConversionTimeLimit = 1;
  for (const char* body : {"echo partial > \"$out\"; kill -SEGV $$", "echo partial > \"$out\"; exit 1",
                           "echo partial > \"$out\"; while :; do :; done"}) {
    ChildConversions conversions(Program(body));
    const auto started = std::chrono::steady_clock::now();
    const auto result = Convert(conversions);
    ASSERT_TRUE(result) << body;
    EXPECT_FALSE(result->converted) << body;
    EXPECT_FALSE(fs::exists(fs::path(result->outputPath).parent_path())) << body;
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10)) << body;
    EXPECT_EQ(conversions.Running(), 0);
  }
}

TEST_F(ChildConversionsTest, BeyondTheSlotsAConversionIsRefused) {
  Settings().MaxConversions = 1;
  ChildConversions conversions(Program("sleep 2; echo converted > \"$out\""));
  ASSERT_TRUE(conversions.Start("/doc.ps", "pdfwrite", "out.pdf", [](bool, const std::string&) {}));
  EXPECT_FALSE(conversions.Start("/doc.ps", "pdfwrite", "out.pdf", [](bool, const std::string&) {}));
  EXPECT_EQ(conversions.Running(), 1);
}
