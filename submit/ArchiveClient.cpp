/*
 * Parses server addresses, builds an HTTP/1.0 POST with the PostScript as its body, and reads the
 * whole reply on a single connection. Submit builds the request, Exchange does the socket work and
 * turns each kind of failure into text, and ReadReply takes the status code, document id and
 * search link out of the reply text. The only state is the server address held by the client, so
 * calls are independent.
 */
#include "submit/ArchiveClient.h"

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "platform/ClientSocket.h"
#include "platform/FileHandle.h"

namespace {

// A stalled server must not hold the command forever.
constexpr std::chrono::milliseconds kReplyTimeout = std::chrono::seconds(120);

// Returns the text from start up to the next CR or LF, or the rest of the text when neither
// follows.
std::string Line(const std::string& text, std::size_t start) {
  const std::size_t end = text.find_first_of("\r\n", start);
  return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

}  // namespace

std::optional<ServerAddress> ServerAddress::Parse(const std::string& url) {
  constexpr std::string_view kScheme = "http://";
  if (url.size() <= kScheme.size() || url.compare(0, kScheme.size(), kScheme) != 0) return std::nullopt;
  ServerAddress address;
  std::string rest = url.substr(kScheme.size());
  const std::size_t slash = rest.find('/');
  if (slash != std::string::npos) {
    // The path keeps its leading slash; the trailing slashes are removed next, so "/docs/" becomes
    // "/docs" and "/" becomes "".
    address.basePath = rest.substr(slash);
    rest.erase(slash);
  }
  while (!address.basePath.empty() && address.basePath.back() == '/') address.basePath.pop_back();
  // Only the host part is searched, because the path has already been cut off; "h:" and
  // "host:port" are rejected, and with no colon the port stays "80".
  const std::size_t colon = rest.rfind(':');
  if (colon != std::string::npos) {
    address.port = rest.substr(colon + 1);
    rest.erase(colon);
    if (address.port.empty() || address.port.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  }
  if (rest.empty()) return std::nullopt;
  address.host = rest;
  return address;
}

std::string ServerAddress::Url() const { return "http://" + host + ":" + port + basePath; }

std::string ArchiveClient::QueryEncode(const std::string& text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // The byte is cast to unsigned char before isalnum, since bytes of 0x80 and up would otherwise
    // be negative; they are percent-encoded, e.g. 0xC3 gives "%C3".
    if (std::isalnum(byte) || c == '-' || c == '_' || c == '.' || c == '~') {
      encoded += c;
    } else if (c == ' ') {
      encoded += '+';
    } else {
      encoded += '%';
      // High nibble, then low nibble: '&' (0x26) gives "%26".
      encoded += kHex[byte >> 4];
      encoded += kHex[byte & 15];
    }
  }
  return encoded;
}

std::optional<std::string> ArchiveClient::Exchange(const std::string& request, std::string& failure) const {
  const platform::Connection connection = platform::ConnectTo(server_.host, server_.port);
  if (connection.resolveError != 0) {
    failure = "server unreachable: " + server_.host + ": " + platform::ResolveErrorText(connection.resolveError);
    return std::nullopt;
  }
  platform::FileHandle socket(connection.fd);
  // A negative descriptor means the connection failed after the name resolved, and the
  // connection's error gives the reason.
  if (socket.Get() < 0) {
    failure = "server unreachable at " + server_.Url() + ": " + std::strerror(connection.error);
    return std::nullopt;
  }
  // The server may answer (and close) before it has read the whole body;
  // its answer counts more than a failed send.
  const bool sent = platform::SendAll(socket.Get(), request);
  std::string reply = platform::ReceiveToEnd(socket.Get(), kReplyTimeout);
  // An empty reply after a good send means the server closed without answering; otherwise the text
  // is taken from errno.
  if (reply.empty()) {
    failure = std::string("server unreachable at ") + server_.Url() + ": " +
              (sent ? "the connection closed without an answer" : std::strerror(errno));
    return std::nullopt;
  }
  return reply;
}

SubmitOutcome ArchiveClient::ReadReply(const std::string& reply, const std::string& serverUrl) {
  SubmitOutcome outcome;
  const std::string status = Line(reply, 0);
  const std::size_t codeAt = status.find(' ');
  // The code is read after the first blank, and atoi stops at the next non-digit: "HTTP/1.0 500
  // Server Error" gives 500. A line without a blank gives 0, which is refused with the whole line.
  const int code = codeAt == std::string::npos ? 0 : std::atoi(status.c_str() + codeAt + 1);
  if (code != 200) {
    outcome.failure = "refused by the server (HTTP " + (codeAt == std::string::npos ? status : status.substr(codeAt + 1)) + ")";
    return outcome;
  }
  constexpr std::string_view kIdLabel = "Document Id: ";
  constexpr std::string_view kLinkLabel = "by going to the URL ";
  const std::size_t idAt = reply.find(kIdLabel);
  const std::size_t linkAt = reply.find(kLinkLabel);
  if (idAt == std::string::npos) {
    outcome.failure = "the server's answer names no document id";
    return outcome;
  }
  // Text after the label that is not a number gives 0, which the check below treats as no id.
  outcome.documentId = std::atoi(reply.c_str() + idAt + kIdLabel.size());
  const std::string link = linkAt == std::string::npos ? std::string() : Line(reply, linkAt + kLinkLabel.size());
  // The link in the reply is relative and is joined to the server URL with "/"; a reply without
  // the link label gives serverUrl + "/".
  outcome.searchLink = serverUrl + "/" + link;
  outcome.stored = outcome.documentId > 0;
  if (!outcome.stored) outcome.failure = "the server's answer names no document id";
  return outcome;
}

SubmitOutcome ArchiveClient::Submit(const std::string& title, const std::string& postScript) const {
  // The title goes in the query, encoded, and Content-Length counts the body's bytes.
  const std::string request = "POST " + server_.basePath + "/indexer?title=" + QueryEncode(title) +
                              " HTTP/1.0\r\nHost: " + server_.host + "\r\nContent-Type: application/postscript\r\n" +
                              "Content-Length: " + std::to_string(postScript.size()) + "\r\n\r\n" + postScript;
  SubmitOutcome outcome;
  std::optional<std::string> reply = Exchange(request, outcome.failure);
  if (!reply) return outcome;
  return ReadReply(*reply, server_.Url());
}
