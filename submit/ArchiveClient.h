// Posts documents to the archive server's intake over HTTP/1.0 on a plain
// socket, as "POST <base>/indexer?title=..." with the document as body.
#pragma once

#include <optional>
#include <string>

struct ServerAddress {
  std::string host;
  std::string port = "80";
  std::string basePath;  // without a closing "/", e.g. "" or "/archive"

  // "http://host[:port][/path]"; none for anything else.
  static std::optional<ServerAddress> Parse(const std::string& url);
  std::string Url() const;  // "http://host:port" + basePath
};

struct SubmitOutcome {
  bool stored = false;
  int documentId = 0;
  std::string searchLink;  // absolute
  std::string failure;     // when not stored
};

class ArchiveClient {
 public:
  explicit ArchiveClient(ServerAddress server) : server_(std::move(server)) {}

  SubmitOutcome Submit(const std::string& title, const std::string& postScript) const;

  // A query parameter's value: letters, digits and "-_.~" stay, a blank
  // is "+", every other byte "%XX".
  static std::string QueryEncode(const std::string& text);

  // What the server answered: the status line's code and reason, and the
  // body's "Document Id:" and search link.
  static SubmitOutcome ReadReply(const std::string& reply, const std::string& serverUrl);

 private:
  // Everything the server sent back, or none with failure set.
  std::optional<std::string> Exchange(const std::string& request, std::string& failure) const;

  ServerAddress server_;
};
