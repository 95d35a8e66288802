// The interpreter that the server uses is the one Debian's packages
// install, never a copy: the library that the server links (libgs10), its
// start-up files (libgs10-common, in the Ghostscript folder
// /usr/share/ghostscript/<version>) and its fonts (fonts-urw-base35). The
// security updates of those packages reach the server only so.
//
// The places lie below platform::InterpreterRoot(), so that tests can
// point the installer at an interpreter of their own or at none.
#pragma once

#include <string>

class SystemInterpreter {
 public:
  SystemInterpreter();

  // Where the library that the server links lies.
  const std::string& LibraryPath() const { return libraryPath_; }
  // The Ghostscript folder of the library's version; empty until
  // CheckLibrary has found the library.
  const std::string& GhostscriptFolder() const { return ghostscriptFolder_; }
  std::string StartupFolder() const;
  const std::string& FontsFolder() const { return fontsFolder_; }

  // Each check throws FileCopyException naming what is missing and the
  // package that brings it. The library is loaded to learn its version,
  // which names the Ghostscript folder; the start-up folder must hold
  // gs_init.ps, the fonts folder at least one Type 1 font.
  void CheckLibrary();
  void CheckStartupFolder() const;
  void CheckFontsFolder() const;

  // The library's run-time name, as the server links it (libgs.so.10).
  static std::string LibraryName();

  // The Ghostscript folder's name for an interpreter revision: 10000 is
  // "10.00.0", 10021 is "10.02.1".
  static std::string VersionFolderName(long revision);

 private:
  std::string root_;
  std::string libraryPath_;
  std::string fontsFolder_;
  std::string ghostscriptFolder_;
};
