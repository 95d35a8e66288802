/*
 * Tests whether a TCP connection to host and port succeeds within the timeout.
 */
#include "printing/ServerProbe.h"

#include "platform/ClientSocket.h"

namespace printing {

bool ServerReachable(const std::string& host, int port, std::chrono::milliseconds timeout) {
  std::string name = host;
  // A bracketed literal such as "[::1]" is passed on as "::1".
  if (name.size() >= 2 && name.front() == '[' && name.back() == ']') name = name.substr(1, name.size() - 2);
  return platform::Connectable(name, port, timeout);
}

}  // namespace printing
