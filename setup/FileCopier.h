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
  const std::vector<std::string>& CopiedFiles() const { return copied_; }
  bool RestartNeeded() const { return restartNeeded_; }
  bool NtFamily() const { return ntFamily_; }
  void SetNtFamily(bool ntFamily) { ntFamily_ = ntFamily; }

  // Copies source folder/name to destination folder/name, or skips it.
  // Throws FileCopyException on failure.
  void copyFile(const std::string& name);
  // Writes the copied-files list to the list file in the main folder.
  void saveCopiedList(const std::string& mainFolder);
  // Appends each path of the list file, then the list file's own path.
  void loadCopiedList(const std::string& mainFolder);
  // Deletes every listed file (failures ignored), empties the list and
  // clears restart needed.
  void deleteCopiedFiles();

  static std::string ListFilePath(const std::string& mainFolder);

 private:
  void replaceFileInUse(const std::string& source, const std::string& destination);
  void replaceFileAtRestart(const std::string& source, const std::string& destination);
  [[noreturn]] static void ThrowCopyError(const std::string& source, const std::string& destination, int error);

  std::vector<std::string> copied_;
  std::string destination_;
  std::string source_ = ".";
  bool ntFamily_ = true;
  bool restartNeeded_ = false;
};
