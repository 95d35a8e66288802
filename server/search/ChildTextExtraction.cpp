/*
 * Extracts text synchronously. Text runs the child in a fresh private folder, blocks in RunToEnd,
 * and returns whatever text file the child left, or an empty string when there is none. Title only
 * forwards to the lookup given at construction.
 */
#include "server/search/ChildTextExtraction.h"

#include <cerrno>
#include <cstring>
#include <optional>

#include "platform/ChildProcess.h"
#include "server/search/ConversionLimits.h"
#include "server/search/GhostScript.h"
#include "server/search/PrivateFolder.h"
#include "server/shell/ServerLog.h"

ChildTextExtraction::ChildTextExtraction(std::string program, TitleLookup titleOf)
    : program_(std::move(program)), titleOf_(std::move(titleOf)) {}

// A child that fails, breaks a limit or crashes may still have written
// the text of its first pages: that much is kept, as the file-size limit
// caps it.
std::string ChildTextExtraction::Text(const std::string& documentPath) {
  // The folder lives only for this call; its text file is read before the folder goes at return.
  std::optional<PrivateFolder> folder = PrivateFolder::Make();
  if (!folder) return {};
  const std::string outputPath = folder->Path() + "/text.txt";
  const ConversionCommand command =
      MakeConversionCommand(program_, GhostScript::kTextDevice, documentPath, outputPath, folder->Path());
  const std::optional<platform::ChildProcess::Outcome> outcome =
      platform::ChildProcess::RunToEnd(program_, command.args, command.environment, ConversionLimits());
  if (!outcome) {
    LogMessage(0, "ChildTextExtraction - the extraction process for %s could not be started: %s", documentPath.c_str(),
               std::strerror(errno));
    return {};
  }
  if (!outcome->exited || outcome->exitStatus != 0) {
    LogMessage(0, "ChildTextExtraction - text extraction of %s ended %s; what it wrote is recorded.",
               documentPath.c_str(), DescribeFailedEnd(*outcome).c_str());
  }
  // The file is read even after a failed end; a missing file gives an empty string.
  return ReadWholeFile(outputPath).value_or(std::string());
}

std::optional<std::string> ChildTextExtraction::Title(std::int32_t documentId) {
  // With a null lookup, every title is absent.
  return titleOf_ ? titleOf_(documentId) : std::nullopt;
}
