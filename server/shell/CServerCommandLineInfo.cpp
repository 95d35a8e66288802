#include "server/shell/CServerCommandLineInfo.h"

#include <cctype>

#include "server/shell/CInteger.h"

namespace {

std::string LowerCase(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

void CServerCommandLineInfo::ParseCommandLine(const std::vector<std::string>& args) {
  for (const std::string& arg : args) {
    bool isSwitch = !arg.empty() && (arg[0] == '-' || arg[0] == '/');
    ParseParam(isSwitch ? arg.substr(1) : arg, isSwitch);
  }
}

void CServerCommandLineInfo::ParseParam(const std::string& param, bool isSwitch) {
  if (isSwitch) {
    if (LowerCase(param) == "port") expectPort_ = true;
    return;
  }
  // expectPort stays set, so a later number overrides an earlier one.
  if (!expectPort_) return;
  int port = ParseCInteger(param);
  if (port == 0) return;
  settings_.port = port;
  portGiven_ = true;
}
