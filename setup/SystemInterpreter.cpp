/*
 * Checks that the system's Ghostscript library, its start-up files and a Type 1 font folder are
 * installed. Each check throws FileCopyException naming the missing path and the package that
 * provides it. Paths are built below platform::InterpreterRoot(). CheckLibrary must run before
 * CheckStartupFolder: it loads the library, asks for its revision and only then sets
 * ghostscriptFolder_, from which StartupFolder is derived. It clears that folder first, so a
 * failed check leaves it empty.
 */
#include "setup/SystemInterpreter.h"

#include <memory>
#include <optional>
#include <vector>

#include "platform/Files.h"
#include "platform/Folders.h"
#include "platform/SharedLibrary.h"
#include "setup/FileCopyException.h"
#include "setup/FormatText.h"

#ifndef DOCUVELLE_GS_LIBRARY_NAME
#error "the build names the interpreter library (DOCUVELLE_GS_LIBRARY_NAME)"
#endif
#ifndef DOCUVELLE_GS_LIBRARY_DIR
#error "the build names the interpreter library's folder (DOCUVELLE_GS_LIBRARY_DIR)"
#endif

namespace {

constexpr char kShareFolder[] = "/usr/share/ghostscript";
constexpr char kFontsFolder[] = "/usr/share/fonts/type1/urw-base35";
constexpr char kFontsPackage[] = "fonts-urw-base35";

// The library's package is named after its run-time name: libgs.so.10
// comes with libgs10, its start-up files with libgs10-common.
std::string LibraryPackage() {
  // Example: libgs.so.10 gives libgs10, while a name without the prefix gives just libgs.
  std::string name = SystemInterpreter::LibraryName();
  const std::string prefix = "libgs.so.";
  return "libgs" + (name.compare(0, prefix.size(), prefix) == 0 ? name.substr(prefix.size()) : std::string());
}

// True at the first regular file whose name ends in .t1 and is longer than the suffix alone; a
// missing or unreadable folder gives false.
bool HoldsTypeOneFont(const std::string& folder) {
  std::optional<std::vector<std::string>> names = platform::FolderEntries(folder);
  if (!names) return false;
  const std::string suffix = ".t1";
  for (const std::string& name : *names) {
    if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0 &&
        platform::IsRegularFile(folder + "/" + name)) {
      return true;
    }
  }
  return false;
}

// The layout of the library's gsapi_revision_t.
struct Revision {
  // Field order and types must match the library's struct because the call writes into it; its
  // size is passed along with the pointer.
  const char* product;
  const char* copyright;
  long revision;
  long revisionDate;
};

// Loads the library and asks for its revision; the text of the failure
// otherwise. Setup does not link the library, or it could not even start
// on a machine that lacks it.
std::optional<long> LoadedRevision(const std::string& path, std::string* failure) {
  std::unique_ptr<platform::SharedLibrary> library = platform::SharedLibrary::Load(path, failure);
  if (!library) return std::nullopt;
  using RevisionCall = int (*)(Revision*, int);
  // Symbol returns null when gsapi_revision is absent, which is reported like a non-zero result.
  auto call = reinterpret_cast<RevisionCall>(library->Symbol("gsapi_revision"));
  Revision revision{};
  if (call == nullptr || call(&revision, sizeof revision) != 0) {
    *failure = "it has no interpreter revision";
    return std::nullopt;
  }
  return revision.revision;
}

}  // namespace

SystemInterpreter::SystemInterpreter()
    : root_(platform::InterpreterRoot()),
      libraryPath_(root_ + DOCUVELLE_GS_LIBRARY_DIR + "/" + DOCUVELLE_GS_LIBRARY_NAME),
      fontsFolder_(root_ + kFontsFolder) {}

std::string SystemInterpreter::LibraryName() { return DOCUVELLE_GS_LIBRARY_NAME; }

// Example: revision 10020 gives 10.02.0, because 10020/1000 is 10, 10020/10%100 is 2 and 10020%10
// is 0.
std::string SystemInterpreter::VersionFolderName(long revision) {
  return FormatText("%ld.%02ld.%ld", revision / 1000, revision / 10 % 100, revision % 10);
}

std::string SystemInterpreter::StartupFolder() const { return ghostscriptFolder_ + "/Resource/Init"; }

void SystemInterpreter::CheckLibrary() {
  ghostscriptFolder_.clear();
  if (!platform::IsRegularFile(libraryPath_)) {
    throw FileCopyException(FormatText("The interpreter library [%s] is not installed (Debian package %s).",
                                       libraryPath_.c_str(), LibraryPackage().c_str()));
  }
  std::string failure;
  std::optional<long> revision = LoadedRevision(libraryPath_, &failure);
  if (!revision) {
    throw FileCopyException(FormatText("The interpreter library [%s] cannot be used: %s", libraryPath_.c_str(),
                                       failure.c_str()));
  }
  ghostscriptFolder_ = root_ + kShareFolder + "/" + VersionFolderName(*revision);
}

void SystemInterpreter::CheckStartupFolder() const {
  // gs_init.ps is the one file checked for the whole start-up folder; the package named is the
  // library's package with -common appended.
  if (!platform::IsRegularFile(StartupFolder() + "/gs_init.ps")) {
    throw FileCopyException(FormatText("The interpreter's start-up folder [%s] is not installed (Debian package %s).",
                                       StartupFolder().c_str(), (LibraryPackage() + "-common").c_str()));
  }
}

void SystemInterpreter::CheckFontsFolder() const {
  if (!HoldsTypeOneFont(fontsFolder_)) {
    throw FileCopyException(FormatText("The interpreter's fonts folder [%s] is not installed (Debian package %s).",
                                       fontsFolder_.c_str(), kFontsPackage));
  }
}
