// One accepted connection: collects one request, answers it (through a
// request handler or from the web folder) and asks the main window to
// close it. Request handlers see it only as an HttpRequest.
#pragma once

#include <asio.hpp>

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>

#include "platform/Files.h"
#include "server/http/AccessRecord.h"
#include "server/http/HttpRequest.h"
#include "server/http/QueryParameters.h"
#include "server/http/ReplyQueue.h"
#include "server/http/RequestReader.h"

class CWebDoc;

class CClient : public HttpRequest {
 public:
  explicit CClient(CWebDoc* owner);
  ~CClient();
  CClient(const CClient&) = delete;
  CClient& operator=(const CClient&) = delete;

  asio::ip::tcp::socket& Socket() { return socket_; }
  // Reads what has already arrived on the accepted (non-blocking) socket,
  // then starts the receive notifications.
  void StartReceiving();
  // Stops the receive notifications.
  void CancelNotifications();
  // Discards what the peer sent unread (so that closing does not reset the
  // connection and lose the reply still on its way) and closes the socket.
  void Close();

  // Records the peer's address (or, when resolve, its host name) for the
  // access log and ends the status line that OnAccept began.
  bool GetClientName(const asio::ip::tcp::endpoint& peer, bool resolve);
  // Sends what the socket takes now; the rest follows as it becomes
  // writable.
  void WriteReply();

  // Set once the reply has gone out (or the peer has gone): the connection
  // may be closed.
  bool CloseFlag() const { return closeFlag_; }
  // True once the request has arrived whole (or was refused).
  bool RequestEnded() const { return requestEnded_; }
  std::time_t CreationTime() const { return accessRecord_.time; }
  // When the peer last sent or took bytes: the idle limit counts from here.
  std::time_t LastActivity() const { return lastActivity_; }
  // Request bytes and reply bytes held in memory.
  std::size_t BufferedBytes() const { return reader_.Held() + reply_.BufferedBytes(); }
  const std::string& PeerAddress() const { return peerAddress_; }
  const AccessRecord& Record() const { return accessRecord_; }
  const std::string& FilePath() const { return filePath_; }
  const QueryParameters& Query() const { return query_; }
  const std::string& User() const { return reader_.User(); }
  const std::string& Password() const { return reader_.Password(); }
  int Method() const { return reader_.Method(); }
  std::size_t ReceivedBytes() const { return reader_.Received(); }

  // HttpRequest
  bool IsHandlerName(std::string_view name) const override;
  const char* GetBody() const override;
  int GetContentLength() const override;
  const std::string* GetParam(std::string_view name) const override;
  const std::string& GetURL() const override;
  bool SendCannedMsg(int code, const std::string& text = std::string()) override;
  bool SendReplyHeader(int code, const std::string& extension) override;
  bool SendData(std::string_view text) override;
  bool SendOK() override;
  bool SendFile(const std::string& path, const std::string& inlineName = std::string()) override;
  Continuation Defer() override;

 private:
  void WaitForData();
  // Reads what is there, then waits for more while a request is still wanted.
  void ReadThenWatch();
  // The receive notification: reads one piece and acts on it.
  void OnReadable();
  void OnPeerGone();
  void OnReceive(const char* data, std::size_t count);
  RequestReader::Progress ReadRequest(const char* data, std::size_t count);
  // Reads and drops what the peer sent; true when the peer has closed.
  bool DiscardAvailable();
  void AnswerRefused(int code);
  // Queues the steps that follow a reply: its access-log line and, when the
  // request asked for it, the kill-socket message.
  void FinishReply();
  void PostKill();
  void ProcessRequest();
  void ProcessGet();
  void RefuseAccess();
  void Redirect(const std::string& location);
  std::string_view HeaderPart(std::string_view text);
  void SendDirectory(int folder, const std::string& path);
  bool SendSmallFile(int fd, std::int64_t size);
  // Sends an open regular file (the reply takes the descriptor over).
  bool SendFileHeaders(int fd, const platform::FileStatus& status, const std::string& name,
                       const std::string& inlineName = std::string());
  int NativeSocket() { return socket_.native_handle(); }

  CWebDoc* owner_;
  asio::ip::tcp::socket socket_;
  bool closeFlag_ = false;
  bool closeRequested_ = false;  // the reply ends the connection once it is out
  bool deferred_ = false;        // the handler finishes the reply later
  std::time_t lastActivity_;
  ReplyQueue reply_;
  bool writeArmed_ = false;
  std::string peerAddress_;
  AccessRecord accessRecord_;
  RequestReader reader_;
  bool requestEnded_ = false;   // a request was complete or refused: no second one
  bool inputMayRemain_ = true;
  bool continueSent_ = false;   // the interim "100 Continue" went out
  bool headOnly_ = false;       // HEAD: the reply stops after its header block
  bool headerEnded_ = false;
  std::string headerTail_;      // the header's last bytes, for a blank line split across sends  // unread input may wait: closing drains it first
  bool watching_ = false;       // receive notifications are armed
  std::string url_;
  std::string filePath_;
  QueryParameters query_;
  // Expires with the object, so a notification queued before the
  // destruction does not reach a dead connection.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
