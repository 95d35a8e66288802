// The server document: the listening socket, the open client connections,
// the access log and the status messages.
#pragma once

#include <ctime>
#include <functional>
#include <list>
#include <memory>
#include <string>

class HandlerList;
class CClient;
class CListen;

class CWebDoc {
 public:
  // dispatcher may be null: then every request is served from the web folder.
  explicit CWebDoc(HandlerList* dispatcher);
  ~CWebDoc();

  // Opens the access log and starts the listener; false (after its message
  // box) when the listener cannot start.
  bool OnNewDocument();
  // Closes every connection, the listener and the access log.
  void OnCloseDocument();

  void OnAccept();
  void CheckIdle();
  void KillSocket(CClient* client);
  bool HasClients() const { return !clients_.empty(); }
  std::size_t ClientCount() const { return clients_.size(); }

  void ReopenAccessLog();

  // The calendar clock of the sweep; tests replace it.
  void SetClock(std::function<std::time_t()> clock) { clock_ = std::move(clock); }

  HandlerList* Dispatcher() const { return dispatcher_; }

  // (further members: access log, status lines; see the implementation)

 private:
  HandlerList* dispatcher_;
  std::unique_ptr<CListen> listener_;
  std::list<std::unique_ptr<CClient>> clients_;
  std::function<std::time_t()> clock_;
};
