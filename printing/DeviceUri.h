// The queue's device URI, "docuvelle://host:port", and the archive server
// it names: the server speaks plain HTTP, so the scheme is http and the
// host and port are the same.
#pragma once

#include <optional>
#include <string>
#include <utility>

namespace printing {

class DeviceUri {
 public:
  // The URI's server, or none when the text is not a docuvelle URI with a
  // host (a port, when given, in 1 to 65535; without one the server's own
  // default, 80). A path after the port is ignored; user information
  // before "@" is dropped, since the server takes no login.
  static std::optional<DeviceUri> Parse(const std::string& uri);

  const std::string& Host() const { return host_; }
  int Port() const { return port_; }
  // "http://host:port", the form docuvelle-submit takes with --server.
  std::string ServerUrl() const;

 private:
  DeviceUri(std::string host, int port) : host_(std::move(host)), port_(port) {}

  std::string host_;
  int port_;
};

}  // namespace printing
