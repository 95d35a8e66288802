// The server document: the listening socket, the open client connections,
// the access log and the status messages.
#pragma once

#include <ctime>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "server/http/AccessLog.h"
#include "server/http/AccessRecord.h"
#include "server/http/StatusMessages.h"
#include "server/http/WebFolder.h"

class RequestRouter;
class CClient;
class CListen;

class CWebDoc {
 public:
  // dispatcher may be null: then every request is served from the web folder.
  explicit CWebDoc(RequestRouter* dispatcher);
  ~CWebDoc();
  CWebDoc(const CWebDoc&) = delete;
  CWebDoc& operator=(const CWebDoc&) = delete;

  // Opens the access log and starts the listener; false (after its message
  // box) when the listener cannot start.
  bool OnNewDocument();
  // Closes every connection, the listener and the access log.
  void OnCloseDocument();

  // Accepts one pending connection; false when none was waiting or
  // accepting failed.
  bool OnAccept();
  // Closes connections that asked to be closed or that are older than
  // IdleTimeout, and flushes the access log.
  void CheckIdle();
  // Closes and destroys the client when it is still in the list; the
  // pointer is only compared, never followed, so a stale one is harmless.
  void KillSocket(CClient* client);
  // The kill-socket message: like KillSocket, but only for a connection
  // that has finished its request. The message names the connection by
  // its address, and a connection accepted after the sweep already closed
  // the named one may have been given the same address.
  void KillFinishedSocket(CClient* client);
  bool HasClients() const { return !clients_.empty(); }
  // Request and reply bytes held by all connections together.
  std::size_t BufferedBytes() const;
  std::size_t ClientCount() const { return clients_.size(); }
  const std::list<std::unique_ptr<CClient>>& Clients() const { return clients_; }

  void ReopenAccessLog();
  void AccessLogWrite(const AccessRecord& record);
  bool AccessLogOpen() const { return accessLog_.IsOpen(); }

  // The status messages of connection events.
  void Status(const std::string& text);
  void StatusPrintf(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void Verbose(const std::string& text);
  void StatusAppend(const std::string& text);
  // The "Clear status window" command.
  void ClearStatusWindow() { status_.Clear(); }
  const std::deque<std::string>& StatusLines() const { return status_.Lines(); }
  const std::string& PendingStatus() const { return status_.Pending(); }

  // The calendar clock of the sweep; tests replace it.
  void SetClock(std::function<std::time_t()> clock) { clock_ = std::move(clock); }
  std::time_t Now() const { return clock_(); }

  RequestRouter* Dispatcher() const { return dispatcher_; }
  WebFolder& Web() { return webFolder_; }
  // Where a connection's receive notification reads to: one buffer for all,
  // as the loop serves one connection at a time.
  std::vector<char>& ReadBuffer();
  const std::string& Title() const { return title_; }

 private:
  bool StartListener();
  void MakeRoomFromSlowRequest();
  void ReportMissingClient();

  RequestRouter* dispatcher_;
  std::unique_ptr<CListen> listener_;
  std::list<std::unique_ptr<CClient>> clients_;
  std::function<std::time_t()> clock_;
  AccessLog accessLog_;
  StatusMessages status_;
  std::string title_;
  WebFolder webFolder_;
  std::vector<char> readBuffer_;
};
