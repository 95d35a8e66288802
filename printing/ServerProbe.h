// Whether the archive server takes connections at all. The backend asks
// before it converts a job and again when filing failed, so that a server
// that is down (a passing problem: the job should wait) is told apart from
// a server that refused the document (the job can never be filed).
#pragma once

#include <chrono>
#include <string>

namespace printing {

// True when a TCP connection to host:port (a name, a dotted address or a
// bracketed IPv6 literal) succeeds within the timeout.
bool ServerReachable(const std::string& host, int port,
                     std::chrono::milliseconds timeout = std::chrono::seconds(10));

}  // namespace printing
