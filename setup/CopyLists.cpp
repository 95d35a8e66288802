#include "setup/CopyLists.h"

#include <fstream>

#include "setup/FileCopyException.h"
#include "setup/FormatText.h"

#ifndef DOCUVELLE_GS_LIBRARY_NAME
#error "the build names the interpreter library (DOCUVELLE_GS_LIBRARY_NAME)"
#endif

namespace {

bool IsPlainFileName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

}  // namespace

std::vector<std::string> Phase1Files() { return {DOCUVELLE_GS_LIBRARY_NAME}; }

std::vector<std::string> Phase2Files() { return {"Docuvelle", "Setup", "license.txt"}; }

std::vector<std::string> Phase3Files() { return {"searchForm.htm", "dvlban1.gif", "default.html"}; }

std::vector<std::string> ReadCopyList(const std::string& sourceFolder) {
  std::string path = sourceFolder + "/" + kCopyListName;
  std::ifstream in(path);
  if (!in) throw FileCopyException(FormatText("File copy error. Source file [%s] does not exist.", path.c_str()));
  std::vector<std::string> names;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    // Only names inside the source folder: a list must not send a copy
    // anywhere else.
    if (!IsPlainFileName(line)) {
      throw FileCopyException(
          FormatText("File copy error. Source file [%s/%s] does not exist.", sourceFolder.c_str(), line.c_str()));
    }
    names.push_back(line);
  }
  if (in.bad()) throw FileCopyException(FormatText("File copy error. Source file [%s] does not exist.", path.c_str()));
  return names;
}
