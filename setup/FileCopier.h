// Copies the distribution's files, one named file at a time, from the
// source folder into the destination folder. A newer destination is only
// overwritten when the user agrees, an identical file that cannot be
// overwritten counts as installed, and a file in use is replaced at the
// next system start. Every file really copied is recorded, so that a
// failed installation can be rolled back and the uninstaller knows what to
// delete (the list file "uninstall_copiedFiles" in the main folder).
#pragma once

#include <string>
#include <vector>

// A listed file that a deletion left in place, with the error why.
struct UndeletedFile {
  std::string path;
  int error;
};

class FileCopier {
 public:
  // Takes the system's family from the version query; source folder ".".
  FileCopier();
  FileCopier(const FileCopier&) = delete;
  FileCopier& operator=(const FileCopier&) = delete;

  void SetSourceFolder(const std::string& folder) { source_ = folder; }
  void SetDestinationFolder(const std::string& folder) { destination_ = folder; }
  const std::string& SourceFolder() const { return source_; }
  const std::string& DestinationFolder() const { return destination_; }
  void ClearCopiedList() { copied_.clear(); }
  // Adds a path to the list as if it had been copied.
  void KeepListed(const std::string& path) { copied_.push_back(path); }
  const std::vector<std::string>& CopiedFiles() const { return copied_; }
  bool RestartNeeded() const { return restartNeeded_; }
  bool NtFamily() const { return ntFamily_; }
  void SetNtFamily(bool ntFamily) { ntFamily_ = ntFamily; }

  // Copies source folder/name to destination folder/name, or skips it.
  // Throws FileCopyException on failure.
  void copyFile(const std::string& name);
  // Writes the copied-files list to the list file in the main folder.
  void saveCopiedList(const std::string& mainFolder);
  // Appends each path of the list file, then the list file's own path. A
  // line too long for the line buffer is refused: its beginning goes to
  // RefusedLines, never a cut path to the list.
  void loadCopiedList(const std::string& mainFolder);
  const std::vector<std::string>& RefusedLines() const { return refusedLines_; }
  // Deletes every listed file, empties the list and clears restart needed.
  // The files that could not be deleted (a missing one counts as deleted)
  // are returned: a rollback ignores them, a removal must not.
  std::vector<UndeletedFile> deleteCopiedFiles();

  static std::string ListFilePath(const std::string& mainFolder);
  // Whether a path can be recorded in the list file and read back whole.
  static bool FitsCopiedList(const std::string& path);
  // The longest path that fits.
  static std::size_t MaxListedPath();

 private:
  void replaceFileInUse(const std::string& source, const std::string& destination);
  void replaceFileAtRestart(const std::string& source, const std::string& destination);
  [[noreturn]] static void ThrowCopyError(const std::string& source, const std::string& destination, int error);

  std::vector<std::string> copied_;
  std::vector<std::string> refusedLines_;
  std::string destination_;
  std::string source_ = ".";
  bool ntFamily_ = true;
  bool restartNeeded_ = false;
};
