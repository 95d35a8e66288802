// The command line: docuvelle-submit [--server URL] [--title T]
// [--keywords "a b"] FILE...   ("-" is standard input), or
// docuvelle-submit [--server URL] [--keywords "a b"] --watch DIR.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct SubmitOptions {
  static constexpr const char* kDefaultServer = "http://localhost:8080";

  std::string server = kDefaultServer;
  std::string title;
  std::string keywords;
  std::string watchFolder;
  std::vector<std::string> files;
  bool help = false;

  // None with error set when the arguments make no sense.
  static std::optional<SubmitOptions> Parse(const std::vector<std::string>& args, std::string& error);
  static const char* Usage();
};
