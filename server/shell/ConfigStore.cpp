#include "server/shell/ConfigStore.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "platform/ErrorText.h"
#include "platform/MessageBox.h"
#include "server/shell/ServerLog.h"

namespace {

// Values are read into a buffer of this size: a text needs room for its
// terminator in it, a number is its first four bytes.
constexpr std::size_t kValueBufferSize = 261;

std::string MessageText(int error) { return platform::SystemMessageText(error).value_or(""); }

// The value's bytes as they would lie in the read buffer, or none when the
// value cannot be read.
std::optional<platform::RegistryValue> QueryConfigValue(const std::string& name) {
  std::optional<platform::RegistryKey> key = OpenConfigKey();
  if (!key) return std::nullopt;
  platform::RegistryValue value;
  if (key->Query(name, kValueBufferSize, &value) != 0) return std::nullopt;
  return value;
}

// The text up to its terminator, or none when the text and its terminator
// (the stored one, or the one the reader adds) need more than the buffer.
std::optional<std::string> TextInBuffer(const std::vector<unsigned char>& data) {
  std::string text(data.begin(), data.end());
  text.resize(std::min(text.find('\0'), text.size()));
  if (text.size() + 1 >= kValueBufferSize) return std::nullopt;
  return text;
}

}  // namespace

bool CheckConfigFile() {
  std::optional<std::string> problem = platform::RegistryFileProblem();
  if (!problem) return true;
  LogMessage(0, "Error reading configuration file %s", problem->c_str());
  platform::ServerMessageBox("Error reading configuration file " + *problem);
  return false;
}

std::optional<platform::RegistryKey> OpenConfigKey() {
  platform::RegistryKey key;
  int error = platform::RegistryKey::Open(kConfigKeyPath, &key);
  if (error == 0) return key;
  LogMessage(0, "Error opening registry: %s", MessageText(error).c_str());
  // A key that is missing is the message above; a file that broke while
  // the server runs (an edit gone wrong) is named with its line.
  if (error != ENOENT) {
    if (std::optional<std::string> problem = platform::RegistryFileProblem()) {
      LogMessage(0, "Error reading configuration file %s", problem->c_str());
    }
  }
  platform::ServerMessageBox("Initialisation failed, registry settings not able to be opened.");
  return std::nullopt;
}

int RegReadDword(const std::string& name, int defaultValue) {
  std::optional<platform::RegistryValue> value = QueryConfigValue(name);
  if (!value) return defaultValue;
  // Whatever the type: the buffer's first four bytes (a shorter value
  // leaves the rest of the cleared buffer zero).
  return static_cast<int>(value->Number());
}

std::string RegReadString(const std::string& name) {
  std::optional<platform::RegistryValue> value = QueryConfigValue(name);
  if (!value) return {};
  return TextInBuffer(value->data).value_or("");
}

bool RegWriteDword(const std::string& name, int value) {
  std::optional<platform::RegistryKey> key = OpenConfigKey();
  if (!key) return false;
  int error = key->SetDword(name, static_cast<std::uint32_t>(value));
  if (error != 0) {
    LogMessage(0, "Error writing %d into registry value %s: %s", value, name.c_str(), MessageText(error).c_str());
    return false;
  }
  return true;
}

bool RegDeleteSetting(const std::string& name) {
  if (name.empty()) return false;
  std::optional<platform::RegistryKey> key = OpenConfigKey();
  if (!key) return false;
  int error = key->DeleteValue(name);
  if (error != 0) {
    LogMessage(0, "Error deleting %s from registry: %s", name.c_str(), MessageText(error).c_str());
    return false;
  }
  return true;
}

int GetFileId() { return Settings().FileId; }

bool SetFileId(int id) {
  Settings().FileId = id;
  return RegWriteDword("FileId", id);
}

bool ReadSettings(ServerSettings& settings) {
  settings.FileId = RegReadDword("FileId", -1);
  settings.firstTimePresent = RegReadDword("firstTime", -1) != -1;
  settings.DataPath = RegReadString("DataPath");
  settings.MainPath = RegReadString("MainPath");
  settings.GSPath = RegReadString("GSPath");
  settings.webFolder = settings.MainPath + "/webdocs/";
  settings.accessLogPath = settings.MainPath + "/zanduServer.log";
  settings.SetBuiltInValues();
  settings.port = RegReadDword("PortNumber", 80);
  if (settings.FileId <= 0 && settings.firstTimePresent) {
    // What SetFileId does, for the record being filled.
    settings.FileId = 1;
    RegWriteDword("FileId", 1);
  }
  return !settings.DataPath.empty() && !settings.MainPath.empty() && !settings.GSPath.empty() &&
         settings.FileId > 0;
}
