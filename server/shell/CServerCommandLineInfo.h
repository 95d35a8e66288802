// The server's command line: "-port N" (or "/port N", the word in any case)
// replaces the configured port for this run. A later number overrides an
// earlier one; 0 and non-numbers leave the port alone; every other switch
// and plain argument is ignored.
#pragma once

#include <string>
#include <vector>

#include "server/shell/ServerSettings.h"

class CServerCommandLineInfo {
 public:
  explicit CServerCommandLineInfo(ServerSettings& settings) : settings_(settings) {}

  // Offers each argument in turn; one beginning with "-" or "/" is a
  // switch and arrives without that character.
  void ParseCommandLine(const std::vector<std::string>& args);
  void ParseParam(const std::string& param, bool isSwitch);
  // A number after the switch set the port.
  bool PortGiven() const { return portGiven_; }

 private:
  ServerSettings& settings_;
  bool expectPort_ = false;
  bool portGiven_ = false;
};
