// The description of one shortcut to create; the flags say which of the
// optional fields are applied.
#pragma once

#include <cstdint>
#include <string>

struct ShortcutDesc {
  static constexpr unsigned kDescription = 1;
  static constexpr unsigned kArguments = 2;
  static constexpr unsigned kIcon = 4;
  static constexpr unsigned kWorkingFolder = 8;
  static constexpr unsigned kHotkey = 16;
  static constexpr unsigned kShowCommand = 32;

  std::string target;
  unsigned flags = 0;
  std::string description;
  std::string arguments;
  std::string iconFile;
  int iconIndex = 0;
  std::string workingFolder;
  int showCommand = 0;
  std::uint16_t hotkey = 0;
};
