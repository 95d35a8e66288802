#include "setup/FileCopier.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <optional>

#include "platform/CopyFile.h"
#include "platform/Files.h"
#include "platform/OsVersion.h"
#include "setup/FileCopyException.h"
#include "setup/FormatText.h"
#include "setup/FrameworkBox.h"
#include "setup/Messages.h"
#include "setup/ReplaceAtRestart.h"
#include "setup/TempName.h"

namespace {

constexpr char kListFileName[] = "uninstall_copiedFiles";
// Lines of the list file are read with at most this many characters.
constexpr std::size_t kMaxListLine = 259;

struct FileStatus {
  std::time_t modified;
  std::uint32_t size;
};

std::optional<FileStatus> QueryStatus(const std::string& path) {
  platform::FileStatus status;
  if (platform::StatusOf(path, status) != 0) return std::nullopt;
  return FileStatus{status.modified, static_cast<std::uint32_t>(status.size)};
}

// Reads one line as text mode shows it (CR LF as a line break) with at
// most kMaxListLine characters. *complete tells whether the line break was
// among them. False at the end of the file with nothing read.
bool ReadListLine(std::FILE* in, std::string* line, bool* complete) {
  line->clear();
  *complete = false;
  while (line->size() < kMaxListLine) {
    int c = std::fgetc(in);
    if (c == EOF) break;
    if (c == '\r') {
      int next = std::fgetc(in);
      if (next == '\n') {
        c = '\n';
      } else if (next != EOF) {
        std::ungetc(next, in);
      }
    }
    line->push_back(static_cast<char>(c));
    if (c == '\n') {
      *complete = true;
      break;
    }
  }
  return !line->empty();
}

bool AtEnd(std::FILE* in) {
  int c = std::fgetc(in);
  if (c == EOF) return true;
  std::ungetc(c, in);
  return false;
}

void SkipRestOfLine(std::FILE* in) {
  for (int c = std::fgetc(in); c != EOF && c != '\n'; c = std::fgetc(in)) {
  }
}

}  // namespace

FileCopier::FileCopier() {
  std::optional<platform::OsFamily> family = platform::QueryOsFamily();
  ntFamily_ = !family || *family == platform::OsFamily::kNt;
}

std::string FileCopier::ListFilePath(const std::string& mainFolder) { return mainFolder + "/" + kListFileName; }

void FileCopier::copyFile(const std::string& name) {
  std::string source = source_ + "/" + name;
  std::string destination = destination_ + "/" + name;
  trace(3, "Copying [%s] to [%s]\n", source.c_str(), destination.c_str());

  std::optional<FileStatus> from = QueryStatus(source);
  if (!from) throw FileCopyException(FormatText("File copy error. Source file [%s] does not exist.", source.c_str()));

  bool sameFile = false;
  if (std::optional<FileStatus> to = QueryStatus(destination)) {
    if (to->modified > from->modified) {
      std::string question = FormatText(
          "The destination file [%s] is newer than the source file [%s]. Overwrite newer file with older one?",
          destination.c_str(), source.c_str());
      if (!AskYesNo(question)) return;
    }
    sameFile = to->modified == from->modified && to->size == from->size;
  }

  int error = platform::CopyFileReplacing(source, destination);
  if (error == 0) {
    copied_.push_back(destination);
    return;
  }
  // The destination already holds this very file (typically it is in use).
  if (sameFile) return;
  // Only a file in use waits for the restart; any other failure (no
  // permission, a full disk) is reported as what it is.
  if (error != ETXTBSY && error != EBUSY) ThrowCopyError(source, destination, error);
  if (ntFamily_) {
    replaceFileInUse(source, destination);
  } else {
    replaceFileAtRestart(source, destination);
  }
}

// The file in use is moved aside and the new one copied into its place;
// the program that holds the old file keeps running it until the restart.
void FileCopier::replaceFileInUse(const std::string& source, const std::string& destination) {
  restartNeeded_ = true;
  std::string aside = makeTempName(source, destination);
  if (int error = platform::Rename(destination, aside)) {
    platform::RemoveFile(aside);
    trace(3, "Move failed\n");
    ThrowCopyError(source, destination, error);
  }
  if (int error = platform::CopyFileReplacing(source, destination)) {
    // Put the old file back rather than leave no file under its name.
    platform::Rename(aside, destination);
    trace(3, "Move failed\n");
    ThrowCopyError(source, destination, error);
  }
  // A running program keeps its own copy of a removed file, so the old one
  // need not wait for the restart to go.
  platform::RemoveFile(aside);
}

// The new file waits under a temporary name beside the destination until
// the system start replaces the destination with it.
void FileCopier::replaceFileAtRestart(const std::string& source, const std::string& destination) {
  std::string waiting = makeTempName(source, destination);
  if (int error = platform::CopyFileReplacing(source, waiting)) {
    platform::RemoveFile(waiting);
    ThrowCopyError(source, destination, error);
  }
  restartNeeded_ = true;
  replaceAtRestart(waiting, destination);
}

void FileCopier::ThrowCopyError(const std::string& source, const std::string& destination, int error) {
  throw FileCopyException(FormatText("Error copying file [%s] to [%s]. \r\nReason: %s", source.c_str(),
                                     destination.c_str(), systemErrorText(error).c_str()));
}

void FileCopier::saveCopiedList(const std::string& mainFolder) {
  std::string path = ListFilePath(mainFolder);
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) {
    trace(0, "Error: cannot write the list of installed files [%s]", path.c_str());
    return;
  }
  // One path per line, each ending in CR LF.
  for (const std::string& file : copied_) std::fprintf(out, "%s\r\n", file.c_str());
  if (std::fclose(out) != 0) trace(0, "Error: cannot write the list of installed files [%s]", path.c_str());
}

void FileCopier::loadCopiedList(const std::string& mainFolder) {
  std::string path = ListFilePath(mainFolder);
  std::FILE* in = std::fopen(path.c_str(), "rb");
  if (in == nullptr) return;
  std::string line;
  bool complete = false;
  while (ReadListLine(in, &line, &complete)) {
    if (!complete && line.size() == kMaxListLine && !AtEnd(in)) {
      // Too long for the line buffer: deleting a cut path could hit
      // another file, so the whole line is refused.
      refusedLines_.push_back(line);
      SkipRestOfLine(in);
      continue;
    }
    // The last character is the line break (or, on a last line without
    // one, the path's own last character).
    line.pop_back();
    copied_.push_back(line);
  }
  std::fclose(in);
  copied_.push_back(path);
}

std::vector<UndeletedFile> FileCopier::deleteCopiedFiles() {
  std::vector<UndeletedFile> undeleted;
  for (const std::string& file : copied_) {
    int error = platform::RemoveFile(file);
    if (error != 0 && error != ENOENT) undeleted.push_back({file, error});
  }
  copied_.clear();
  restartNeeded_ = false;
  return undeleted;
}

// A line holds the path and its line break within kMaxListLine characters.
std::size_t FileCopier::MaxListedPath() { return kMaxListLine - 1; }

bool FileCopier::FitsCopiedList(const std::string& path) { return path.size() <= MaxListedPath(); }
