/*
 * Turns submitted bytes into marked PostScript according to their kind: text is typeset directly,
 * while PDF and PostScript go through the interpreter in child processes to get PostScript and,
 * where needed, the extracted text. RunInterpreter writes the bytes into a private folder, starts
 * one child per wanted device, and runs the shared message loop until each started child has
 * called back. Convert then adds the title, keywords and text lines as marks.
 */
#include "submit/DocumentConverter.h"

#include <ghostscript/iapi.h>

#include <cstdio>
#include <vector>

#include "platform/DurableFile.h"
#include "platform/Files.h"
#include "platform/Folders.h"
#include "platform/MessageLoop.h"
#include "server/search/ChildConversions.h"
#include "server/search/PrivateFolder.h"
#include "server/shell/ServerSettings.h"
#include "submit/DocumentTitle.h"
#include "submit/SubmissionMarks.h"
#include "submit/TextTypesetter.h"

namespace {

const char* KindName(DocumentKind kind) { return kind == DocumentKind::Pdf ? "PDF" : "PostScript"; }

}  // namespace

DocumentConverter::DocumentConverter(std::string program) : program_(std::move(program)) {
  // GSPath is filled in only when the settings leave it empty.
  if (Settings().GSPath.empty()) Settings().GSPath = GhostscriptFolder();
}

std::string DocumentConverter::GhostscriptFolder() {
  gsapi_revision_t revision{};
  // When the revision cannot be read, the number is 0 and the folder is "0.00.0".
  long number = gsapi_revision(&revision, sizeof revision) == 0 ? revision.revision : 0;
  char version[32];
  // 10021 gives 10021/1000 = 10, 10021/10 % 100 = 2 (printed "02") and 10021 % 10 = 1, so
  // "10.02.1".
  std::snprintf(version, sizeof version, "%ld.%02ld.%ld", number / 1000, number / 10 % 100, number % 10);
  return platform::InterpreterRoot() + "/usr/share/ghostscript/" + version;
}

DocumentConverter::Outputs DocumentConverter::RunInterpreter(std::string_view bytes, DocumentKind kind,
                                                             bool wantPostScript, bool wantText,
                                                             std::string& failure) {
  Outputs outputs;
  std::optional<PrivateFolder> folder = PrivateFolder::Make();
  // The file's extension follows its kind.
  const std::string input = folder ? folder->Path() + (kind == DocumentKind::Pdf ? "/document.pdf" : "/document.ps") : "";
  if (!folder || platform::ReplaceFile(input, bytes, false) != 0) {
    failure = "no room for a temporary copy of it";
    return outputs;
  }
  ChildConversions conversions(program_);
  int waiting = 0;
  auto start = [&](const char* device, const char* outputName, std::optional<std::string>& into) {
    // The callback keeps a pointer to the output, which stays alive because the callbacks run
    // inside run_one below, on this function's stack.
    std::optional<std::string>* target = &into;
    const bool started =
        conversions.Start(input, device, outputName, [&waiting, target](bool converted, const std::string& path) {
          if (converted) *target = platform::ReadAll(path);
          --waiting;
        });
    if (started) ++waiting;
    return started;
  };
  // With &&, a PostScript device that fails to start means the text device is never started.
  const bool started = (!wantPostScript || start("ps2write", "document.ps", outputs.postScript)) &&
                       (!wantText || start("txtwrite", "document.txt", outputs.text));
  asio::io_context& loop = platform::MessageLoop::Instance().Context();
  while (waiting > 0) {
    // restart is needed because run_one does nothing once the context has stopped after running
    // out of work.
    loop.restart();
    loop.run_one();
  }
  // A start failure is reported first; after that, a wanted output that is still missing means the
  // device could not read the document.
  if (!started) failure = "the interpreter could not be started";
  else if (wantPostScript && !outputs.postScript) failure = std::string("the interpreter could not read it as ") + KindName(kind);
  else if (wantText && !outputs.text) failure = std::string("the interpreter could not read it as ") + KindName(kind);
  return outputs;
}

std::optional<MarkedDocument> DocumentConverter::Convert(std::string_view bytes, const SubmissionRequest& request,
                                                         std::string& failure) {
  const DocumentKind kind = KindOf(bytes);
  if (kind == DocumentKind::Unknown) {
    failure = "not a document (neither PDF, PostScript nor UTF-8 text)";
    return std::nullopt;
  }
  MarkedDocument document;
  document.title = DocumentTitle::Choose(request.askedTitle, kind, bytes, request.fileName);
  std::vector<std::string> lines;
  if (kind == DocumentKind::Text) {
    document.postScript = TextTypesetter::Typeset(bytes);
    lines = SubmissionMarks::TextLines(bytes);
  } else {
    // A document that marks its own text lines keeps them as they are.
    const bool wantText = !SubmissionMarks::HasTextMarks(bytes);
    // Only a PDF needs rewriting; PostScript keeps its own bytes.
    const bool wantPostScript = kind == DocumentKind::Pdf;
    Outputs outputs = RunInterpreter(bytes, kind, wantPostScript, wantText, failure);
    if (!failure.empty()) return std::nullopt;
    document.postScript = wantPostScript ? std::move(*outputs.postScript) : std::string(bytes);
    if (wantText) lines = SubmissionMarks::TextLines(*outputs.text);
  }
  // The marks are applied to every kind; lines stay empty when the document marks its own text.
  document.postScript = SubmissionMarks::Apply(std::move(document.postScript), document.title, request.keywords, lines);
  return document;
}
