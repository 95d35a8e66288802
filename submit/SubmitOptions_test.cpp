/*
 * A table of command lines, each accepted with no error or refused with its exact message. One
 * accepted line is then checked in detail: the server keeps its default, "-" counts as a file, and
 * "--" makes the following "-x" a file name.
 */
#include "submit/SubmitOptions.h"

#include <gtest/gtest.h>


namespace {

TEST(SubmitOptionsTest, CommandLines) {
  const struct {
    std::vector<std::string> args;
    std::string error;  // empty: accepted
  } cases[] = {
      {{"a.pdf", "-", "b.txt"}, ""},
      {{"--server", "http://h:1", "--title", "T", "--keywords", "a b", "a.pdf"}, ""},
      {{"--watch", "/in"}, ""},
      {{"--", "--odd-name"}, ""},
      {{}, "no file to submit"},
      {{"--title"}, "--title needs a value"},
      {{"--colour", "x.pdf"}, "unknown option --colour"},
      {{"--watch", "/in", "a.pdf"}, "--watch takes no files"},
  };
  for (const auto& each : cases) {
    std::string error;
    const std::optional<SubmitOptions> options = SubmitOptions::Parse(each.args, error);
    // Streams the error so a wrong acceptance shows which message came back.
    EXPECT_EQ(options.has_value(), each.error.empty()) << error;
    EXPECT_EQ(error, each.error);
  }
  std::string error;
  const SubmitOptions options = *SubmitOptions::Parse({"--keywords", "k", "-", "--", "-x"}, error);
  EXPECT_EQ(options.server, "http://localhost:8080");
  EXPECT_EQ(options.keywords, "k");
  EXPECT_EQ(options.files, (std::vector<std::string>{"-", "-x"}));
}

}  // namespace
