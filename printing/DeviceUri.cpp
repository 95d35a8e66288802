/*
 * Parses a URI with a case-insensitive scheme into host and port. It cuts out the authority, drops
 * user information, splits off a bracketed IPv6 literal or the text before the first colon, and
 * checks the port with ParsePort.
 */
#include "printing/DeviceUri.h"

#include <algorithm>
#include <cctype>

#include "platform/AsciiText.h"

namespace printing {

namespace {

constexpr const char* kScheme = "docuvelle://";
constexpr int kDefaultPort = 80;

// The decimal port text, or none when it is not a number in 1 to 65535.
std::optional<int> ParsePort(const std::string& text) {
  // At most five digits, so stoi never overflows; "65536" passes the digit check but fails the
  // range check.
  if (text.empty() || text.size() > 5) return std::nullopt;
  if (!std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c) != 0; })) {
    return std::nullopt;
  }
  const int port = std::stoi(text);
  if (port < 1 || port > 65535) return std::nullopt;
  return port;
}

}  // namespace

std::optional<DeviceUri> DeviceUri::Parse(const std::string& uri) {
  const std::string scheme = kScheme;
  if (uri.size() < scheme.size()) return std::nullopt;
  // Only the scheme is lowered, so the host keeps its case.
  if (platform::LowerCase(std::string_view(uri).substr(0, scheme.size())) != scheme) return std::nullopt;

  std::string authority = uri.substr(scheme.size());
  authority = authority.substr(0, authority.find_first_of("/?#"));
  // For "someone@archive:8080/queue?x=1" the cut leaves "someone@archive:8080" and the erase
  // leaves "archive:8080", so host is "archive" and rest is ":8080".
  if (const std::size_t at = authority.rfind('@'); at != std::string::npos) authority.erase(0, at + 1);

  // A bracketed IPv6 literal keeps its colons; the port follows the "]".
  std::size_t hostLength = authority.find(':');
  if (authority.starts_with("[")) {
    const std::size_t close = authority.find(']');
    if (close == std::string::npos) return std::nullopt;
    // For "[::1]:8080" the bracket closes at 4, so host is "[::1]" and rest is ":8080".
    hostLength = close + 1;
  }
  std::string host = authority.substr(0, hostLength);
  const std::string rest = hostLength == std::string::npos ? "" : authority.substr(hostLength);
  // An authority such as ":8080" gives an empty host.
  if (host.empty() || host == "[]") return std::nullopt;

  int port = kDefaultPort;
  if (!rest.empty()) {
    if (rest[0] != ':') return std::nullopt;
    const std::optional<int> parsed = ParsePort(rest.substr(1));
    if (!parsed) return std::nullopt;
    port = *parsed;
  }
  return DeviceUri(std::move(host), port);
}

std::string DeviceUri::ServerUrl() const { return "http://" + host_ + ":" + std::to_string(port_); }

}  // namespace printing
