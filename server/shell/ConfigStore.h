// The configuration key "SOFTWARE\Tarnwick Software\Docuvelle\Server" and
// the document id counter kept in it. Each routine opens the key, does its
// one operation and closes it again.
#pragma once

#include <optional>
#include <string>

#include "platform/Registry.h"
#include "server/shell/ServerSettings.h"

constexpr const char* kConfigKeyPath = "SOFTWARE\\Tarnwick Software\\Docuvelle\\Server";

// Fills the settings from the key; true when the configuration is complete.
bool ReadSettings(ServerSettings& settings);

// The cached document id counter, and its update (cached even when the
// write fails; true when "FileId" was written).
int GetFileId();
bool SetFileId(int id);

// False when the configuration file cannot be read at all (malformed or
// unreadable): then logs and shows "Error reading configuration file ..."
// with its path and, for a malformed file, the line and what is wrong.
bool CheckConfigFile();

// Opens the key; on failure logs "Error opening registry: ..." and shows the
// key-open message box, every time (also while the server runs). When the
// file itself is at fault, the log names its path and line as well.
std::optional<platform::RegistryKey> OpenConfigKey();

// A number is the first four bytes of the value, little-endian, whatever
// its type; a text must fit 261 bytes with its terminator. A value that
// cannot be read gives the default or an empty text.
int RegReadDword(const std::string& name, int defaultValue);
std::string RegReadString(const std::string& name);
bool RegWriteDword(const std::string& name, int value);
bool RegDeleteSetting(const std::string& name);
