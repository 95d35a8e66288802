#include "setup/ReplaceAtRestart.h"

#include <cstring>

#include "platform/AtomicFile.h"
#include "platform/Folders.h"

namespace {

constexpr char kRenameHeader[] = "[Rename]\r\n";

}  // namespace

std::string WithRenameEntry(const std::string& content, const std::string& entryLine) {
  // The section is searched like a C string: bytes behind a NUL are not
  // looked at, and the header must match in letter case.
  std::size_t textEnd = content.find('\0');
  std::string text = content.substr(0, textEnd);
  std::size_t header = text.find(kRenameHeader);
  if (header == std::string::npos) return content + kRenameHeader + entryLine;
  std::string result = content;
  result.insert(header + std::strlen(kRenameHeader), entryLine);
  return result;
}

bool replaceAtRestart(const std::string& existing, const std::optional<std::string>& newName) {
  // This platform offers no delayed move of its own, so the entry always
  // goes to WinInit.Ini.
  std::string entryLine = newName.value_or("NUL") + "=" + existing + "\r\n";
  std::optional<std::string> windowsFolder = platform::WindowsFolder();
  if (!windowsFolder) return false;
  std::string path = *windowsFolder + "/WinInit.Ini";

  // A second installer waits until this one is done, so neither loses the
  // other's entry.
  return platform::AtomicFile(path).Modify([&entryLine](std::string& content, bool* changed) {
    content = WithRenameEntry(content, entryLine);
    *changed = true;
    return 0;
  }) == 0;
}
