/*
 * Scans the arguments once and remembers when the port switch was seen, so that a later number
 * replaces the configured port.
 */
#include "server/shell/CServerCommandLineInfo.h"

#include "platform/AsciiText.h"
#include "server/shell/CInteger.h"

void CServerCommandLineInfo::ParseCommandLine(const std::vector<std::string>& args) {
  for (const std::string& arg : args) {
    // An empty argument counts as plain text, and a bare "-" becomes an empty switch.
    bool isSwitch = !arg.empty() && (arg[0] == '-' || arg[0] == '/');
    ParseParam(isSwitch ? arg.substr(1) : arg, isSwitch);
  }
}

void CServerCommandLineInfo::ParseParam(const std::string& param, bool isSwitch) {
  if (isSwitch) {
    if (platform::LowerCase(param) == "port") expectPort_ = true;
    return;
  }
  // expectPort stays set, so a later number overrides an earlier one.
  if (!expectPort_) return;
  int port = ParseCInteger(param);
  // Zero covers "0" and any text without a number, such as "abc", so neither replaces the port.
  if (port == 0) return;
  settings_.port = port;
  portGiven_ = true;
}
