// Earlier versions of this installer copied the interpreter: its library
// into the system folder (where the dynamic linker then preferred it to
// the system's own for every program) and its start-up files and fonts
// into the main folder's sibling "gs". The next installation or removal
// takes those copies away again, but only what that installer is known to
// have put there:
//
// - The installation is one of those: the Server key's "GSPath" is the
//   main folder's sibling "gs" (this installer writes the system's
//   Ghostscript folder instead), and the list of installed files in
//   "MainPath" names that folder's "gs_init.ps". The copies of the start-up
//   files and fonts are exactly the listed files inside that folder.
// - The library was never listed. The file in the system folder under the
//   library's run-time name is taken for that installer's copy when it is
//   a plain file (a library installed by a build or by ldconfig has its
//   run-time name as a symbolic link) with the modification time of the
//   listed "gs_init.ps": the distribution took both from the same build of
//   the interpreter's packages, whose files all carry one time, and the
//   copy engine keeps each file's time. Anything else under that name is
//   not this installer's and stays.
#pragma once

#include <string>
#include <vector>

class EarlierInterpreterCopy {
 public:
  // What the installation recorded in mainPath and gsPath (the Server
  // key's values as found) left outside the main folder; nothing when it
  // was not one of those earlier installations.
  static EarlierInterpreterCopy Find(const std::string& mainPath, const std::string& gsPath,
                                     const std::string& systemFolder);

  // The listed interpreter files, and the library copy (empty when none).
  const std::vector<std::string>& InterpreterFiles() const { return interpreterFiles_; }
  const std::string& Library() const { return library_; }

  // Deletes the files found, then the copied interpreter folder and its
  // "fonts" folder if nothing else is left in them.
  void Remove() const;

 private:
  std::string folder_;
  std::vector<std::string> interpreterFiles_;
  std::string library_;
};
