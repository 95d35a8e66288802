#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/ChildProcess.h"
#include "platform/CurrentProcess.h"
#include "server/search/ConversionChild.h"
#include "submit/SubmitCommand.h"

namespace {

// The interpreter child of a conversion: it works in its private folder
// (TMPDIR), where its log lines land and go with the folder, and its
// progress output must not mix with the command's own.
int RunConversion(int argc, char** argv) {
  const char* folder = std::getenv("TMPDIR");
  if (folder == nullptr || platform::ChangeFolder(folder) != 0) return 2;
  platform::DiscardStandardOutput();
  return RunConversionChild(std::vector<std::string>(argv + 2, argv + argc));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == kConvertSwitch) return RunConversion(argc, argv);
  std::string error;
  std::optional<SubmitOptions> options = SubmitOptions::Parse(std::vector<std::string>(argv + 1, argv + argc), error);
  if (!options || options->help) {
    if (!options) std::fprintf(stderr, "docuvelle-submit: %s\n", error.c_str());
    std::fputs(SubmitOptions::Usage(), options ? stdout : stderr);
    return options ? 0 : 2;
  }
  return SubmitCommand::Run(*options, platform::OwnProgramPath());
}
