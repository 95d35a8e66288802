#include "server/http/CClient.h"

#include <fcntl.h>
#include <netdb.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <new>
#include <vector>

#include "platform/ErrorText.h"
#include "platform/MessageLoop.h"
#include "server/dispatch/HandlerList.h"
#include "server/http/AccessCheck.h"
#include "server/http/CWebDoc.h"
#include "server/http/CannedPage.h"
#include "server/http/ContentTypeTable.h"
#include "server/http/DirectoryListing.h"
#include "server/http/HttpMethod.h"
#include "server/http/HttpTime.h"
#include "server/shell/ServerLog.h"
#include "server/shell/ServerSettings.h"

namespace {

constexpr std::size_t kReadPiece = 1 << 20;
// Closing drains at most this much unread input; a peer that keeps sending
// is not waited for.
constexpr std::size_t kDrainLimit = 1024 * 1024;

std::intptr_t AsMessageParameter(CClient* client) { return reinterpret_cast<std::intptr_t>(client); }

// The extension of the file's own name: from its last dot, or empty.
std::string ExtensionOf(const std::string& path) {
  const std::string name = std::filesystem::path(path).filename().string();
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot);
}

// Opens a regular file for reading only, or gives -1: folders, pipes and
// devices count as missing (opening a pipe without a writer would wait).
int OpenForReading(const std::string& path, struct stat& status) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return -1;
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// The sockets library's code for a failed reverse lookup.
int LookupErrorCode(int result) {
  switch (result) {
    case EAI_NONAME: return 11001;  // host not found
    case EAI_AGAIN: return 11002;   // try again
    default: return 11003;          // no recovery
  }
}

}  // namespace

CClient::CClient(CWebDoc* owner)
    : owner_(owner),
      socket_(platform::MessageLoop::Instance().Context()),
      reader_(Settings().MaxRequestBytes, Settings().MaxHeaderBytes) {
  accessRecord_.time = owner_->Now();
  lastActivity_ = accessRecord_.time;
}

CClient::~CClient() = default;

void CClient::StartReceiving() {
  asio::error_code ignored;
  socket_.non_blocking(true, ignored);
  watching_ = true;
  WaitForData();
}

void CClient::CancelNotifications() {
  watching_ = false;
  asio::error_code ignored;
  socket_.cancel(ignored);
}

void CClient::Close() {
  if (!socket_.is_open()) return;
  DiscardAvailable();
  asio::error_code ignored;
  socket_.close(ignored);
}

void CClient::WaitForData() {
  std::weak_ptr<int> alive = alive_;
  socket_.async_wait(asio::ip::tcp::socket::wait_read, [this, alive](const asio::error_code& error) {
    if (alive.expired() || error == asio::error::operation_aborted) return;
    OnReadable();
    if (!alive.expired() && watching_) WaitForData();
  });
}

void CClient::OnReadable() {
  if (!watching_) return;
  asio::error_code error;
  const std::size_t available = socket_.available(error);
  // The socket stays readable for ever once the peer has closed, so it is
  // no longer watched. A connection without a request to answer gives its
  // slot (and its buffers) back at once; one whose reply is on its way
  // finishes it first (a peer may close its sending side only).
  if (error || (available == 0 && PeerHasClosed())) {
    watching_ = false;
    if (!requestEnded_) {
      reader_.Release();
      closeFlag_ = true;
      PostKill();
    }
    return;
  }
  lastActivity_ = owner_->Now();
  OnReceive();
}

bool CClient::PeerHasClosed() {
  char byte;
  ssize_t count = ::recv(NativeSocket(), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
  if (count == 0) return true;
  return count < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR;
}

void CClient::OnReceive() {
  const RequestReader::Progress progress = ReadRequest();
  if (progress == RequestReader::Progress::kIncomplete) return;
  requestEnded_ = true;
  if (progress == RequestReader::Progress::kTooLarge) {
    AnswerRefused(400);
    return;
  }
  if (progress == RequestReader::Progress::kBusy) {
    AnswerRefused(503);
    return;
  }
  platform::MessageLoop::Instance().PostToMainWindow(platform::WM_USER, AsMessageParameter(this));
  ProcessRequest();
  if (deferred_) return;  // the continuation finishes the reply
  FinishReply();
  WriteReply();
}

HttpRequest::Continuation CClient::Defer() {
  deferred_ = true;
  std::weak_ptr<int> alive = alive_;
  return [this, alive](const Finish& finish) {
    if (alive.expired()) return;
    deferred_ = false;
    lastActivity_ = owner_->Now();
    finish(*this);
    FinishReply();
    WriteReply();
  };
}

void CClient::FinishReply() {
  reply_.AddStep([this] {
    if (Settings().AccessLogEnabled) owner_->AccessLogWrite(accessRecord_);
    if (closeRequested_) {
      closeFlag_ = true;
      PostKill();
    }
  });
}

void CClient::PostKill() {
  platform::MessageLoop::Instance().PostToMainWindow(platform::WM_USER + 1, AsMessageParameter(this));
}

void CClient::WriteReply() {
  if (writeArmed_ || !socket_.is_open()) return;
  const std::size_t bufferedBefore = reply_.BufferedBytes();
  const ReplyQueue::Progress progress = reply_.Write(NativeSocket());
  if (reply_.BufferedBytes() != bufferedBefore) lastActivity_ = owner_->Now();
  if (progress != ReplyQueue::Progress::kBlocked) return;
  writeArmed_ = true;
  std::weak_ptr<int> alive = alive_;
  socket_.async_wait(asio::ip::tcp::socket::wait_write, [this, alive](const asio::error_code& error) {
    if (alive.expired() || error == asio::error::operation_aborted) return;
    writeArmed_ = false;
    lastActivity_ = owner_->Now();
    WriteReply();
  });
}

RequestReader::Progress CClient::ReadRequest() {
  // One connection carries one request: what follows it is read and dropped.
  if (requestEnded_) {
    DiscardAvailable();
    return RequestReader::Progress::kIncomplete;
  }
  asio::error_code error;
  const std::size_t available = socket_.available(error);
  if (!error && available > 0) {
    if (!reader_.Fits(available)) return RequestReader::Progress::kTooLarge;
    if (owner_->BufferedBytes() + available > Settings().MaxBufferedBytes) return RequestReader::Progress::kBusy;
    // At most a piece at a time; the rest keeps the socket readable.
    std::vector<char> chunk(std::min(available, kReadPiece));
    const ssize_t count = ::recv(NativeSocket(), chunk.data(), chunk.size(), MSG_DONTWAIT);
    if (count < 0 && platform::WinsockErrorFromErrno(errno) == platform::WSAECONNRESET) {
      owner_->Status("WSAECONNERESET\n");
      watching_ = false;
      return RequestReader::Progress::kComplete;
    }
    if (count > 0) {
      try {
        reader_.Append(chunk.data(), static_cast<std::size_t>(count));
      } catch (const std::bad_alloc&) {
        return RequestReader::Progress::kBusy;  // out of memory: refuse, do not die
      }
    }
  }
  const RequestReader::Progress progress = reader_.Examine();
  if (reader_.RequestLineSeen() && url_.empty()) {
    url_ = reader_.Target();
    const std::string& webFolder = Settings().webFolder;
    filePath_ = url_.front() == '/' ? webFolder + url_.substr(1) : webFolder + url_;
  }
  return progress;
}

void CClient::DiscardAvailable() {
  char sink[65536];
  std::size_t drained = 0;
  while (drained < kDrainLimit) {
    const ssize_t count = ::recv(NativeSocket(), sink, sizeof sink, MSG_DONTWAIT);
    if (count <= 0) break;
    drained += static_cast<std::size_t>(count);
  }
}

// A request over a limit (400), or one that would take the server past
// what all connections together may hold (503), is answered without being
// read further; its buffer goes at once.
void CClient::AnswerRefused(int code) {
  watching_ = false;
  reader_.Release();
  accessRecord_.request = filePath_;
  SendCannedMsg(code);
  reply_.AddStep([this] {
    closeFlag_ = true;
    PostKill();
  });
  WriteReply();
}

void CClient::ProcessRequest() {
  accessRecord_.request = filePath_;
  query_.Parse(url_, static_cast<std::size_t>(Settings().MaxQueryParameters));
  HandlerList* dispatcher = owner_->Dispatcher();
  if (dispatcher != nullptr && dispatcher->Dispatch(url_, *this)) {
    reader_.Release();
    closeRequested_ = true;
    return;
  }
  switch (reader_.Method()) {
    case kMethodPost:
    case kMethodPut:
      SendCannedMsg(404, filePath_);
      break;
    case kMethodGet:
      ProcessGet();
      break;
    default:
      owner_->StatusPrintf("   Unknown method requested: %s\n", url_.c_str());
      SendCannedMsg(405, url_);
      break;
  }
}

void CClient::ProcessGet() {
  reader_.Release();
  struct stat status {};
  if (::stat(filePath_.c_str(), &status) != 0) {
    SendCannedMsg(404, filePath_);
    return;
  }
  isDirectory_ = S_ISDIR(status.st_mode);
  switch (CheckAccess()) {
    case kAccessGranted:
      closeRequested_ = true;
      SendPathContent();
      break;
    case kAccessNeedsLogin:
      closeRequested_ = true;
      SendData("HTTP/1.0 401 Unauthorized\r\nWWW-Authenticate: Basic realm = \"Docuvelle\"\r\n");
      break;
    case kAccessRefused:
      closeRequested_ = true;
      SendData("HTTP/1.0 401 Unauthorized\r\n\r\n");
      break;
    default:
      // Credentials are stored but compared with nothing: no reply, and the
      // sweep closes the connection.
      break;
  }
}

int CClient::CheckAccess() {
  const ServerSettings& settings = Settings();
  return ::CheckAccess(filePath_, settings.webFolder, reader_.User(), reader_.Password(),
                       settings.RequireAuthentication);
}

bool CClient::GetClientName(bool resolve) {
  asio::error_code error;
  const asio::ip::tcp::endpoint peer = socket_.remote_endpoint(error);
  if (error) {
    owner_->Status(" Can't get client name\n");
    return false;
  }
  const std::string address = peer.address().to_string();
  peerAddress_ = address;
  accessRecord_.host = address;
  if (!resolve) {
    owner_->StatusPrintf(" %s\n", address.c_str());
    return true;
  }
  if (address == "127.0.0.1") {
    accessRecord_.host = "Local loopback";
    owner_->StatusPrintf(" Local loopback (%s)\n", address.c_str());
    return true;
  }
  char name[NI_MAXHOST];
  const int result = ::getnameinfo(peer.data(), static_cast<socklen_t>(peer.size()), name, sizeof name,
                                   nullptr, 0, NI_NAMEREQD);
  if (result != 0) {
    owner_->StatusPrintf(" Unable to get host name: %s. Err: %d\n", address.c_str(), LookupErrorCode(result));
    return false;
  }
  accessRecord_.host = name;
  owner_->StatusPrintf(" %s (%s)\n", name, address.c_str());
  return true;
}

bool CClient::IsHandlerName(std::string_view name) const { return query_.HandlerName() == name; }

const char* CClient::GetBody() const { return reader_.Body(); }

int CClient::GetContentLength() const { return reader_.ContentLength(); }

const std::string* CClient::GetParam(std::string_view name) const { return query_.Find(name); }

const std::string& CClient::GetURL() const { return url_; }

bool CClient::SendData(std::string_view text) {
  reply_.AddBytes(text);
  return !reply_.Failed();
}

bool CClient::SendOK() { return SendData("HTTP/1.0 200 OK\r\n"); }

bool CClient::SendReplyHeader(int code, const std::string& extension) {
  // The reason phrase is "OK" whatever the code.
  if (!SendData("HTTP/1.0 " + std::to_string(code) + " OK\r\n")) return false;
  SendData("Date: " + HttpDateText(owner_->Now()) + " GMT\r\n");
  SendData("Server: Docuvelle/1.0\r\n");
  SendData("MIME-version: 1.0\r\n");
  if (const char* type = ContentTypeFor(extension)) {
    SendData("Content-type: ");
    SendData(type);
    SendData("\r\n");
  } else {
    SendData("Content-type: application/octet-stream\r\n");
  }
  return true;
}

bool CClient::SendCannedMsg(int code, const std::string& text) {
  const std::string page = CannedPage(code, text);
  if (!SendReplyHeader(code, ".html")) {
    LogMessage(1, "SendCannedMsg() - SendReplyHeader failed. Reppose code = %d", code);
    return false;
  }
  SendData("\r\n");
  SendData(page);
  // Logged once the page has gone out, as a line of its own.
  reply_.AddStep([this, code] {
    accessRecord_.status = code;
    if (Settings().AccessLogEnabled) owner_->AccessLogWrite(accessRecord_);
  }, true);
  reader_.Release();
  closeRequested_ = true;
  return true;
}

bool CClient::SendFile(const std::string& path) {
  const ServerSettings& settings = Settings();
  std::string opened = path;
  struct stat status {};
  int fd = -1;
  if (path == settings.webFolder) {
    opened = settings.webFolder + settings.defaultPage;
    fd = OpenForReading(opened, status);
    if (fd < 0) {
      opened = settings.webFolder + settings.fallbackPage;
      fd = OpenForReading(opened, status);
    }
  } else {
    fd = OpenForReading(path, status);
  }
  if (fd < 0) {
    SendCannedMsg(404, url_);
    return true;
  }
  return SendFileHeaders(fd, status.st_size, status.st_mtime, opened);
}

// The header block, then the file's content, streamed from the descriptor
// (which the reply takes over; a converted file may be deleted at once).
bool CClient::SendFileHeaders(int fd, std::int64_t size, std::time_t modified, const std::string& name) {
  if (reader_.RequestLineSeen()) {
    if (!SendReplyHeader(200, ExtensionOf(name))) {
      ::close(fd);
      return false;
    }
    SendData("Last-modified: " + HttpDateText(modified) + "  GMT\r\n");
    // The whole length, also beyond 2 GiB.
    SendData("Content-length: " + std::to_string(static_cast<long long>(size)) + "\r\n");
    SendData("\r\n");
  }
  reply_.AddFile(fd, size, [this](std::int64_t count) { accessRecord_.bytes += count; });
  return true;
}

void CClient::SendPathContent() {
  if (isDirectory_) {
    SendDirectory(filePath_);
  } else {
    SendFile(filePath_);
  }
}

void CClient::SendDirectory(const std::string& path) {
  const std::string folder = !path.empty() && path.back() == '/' ? path : path + "/";
  const std::string index = folder + Settings().defaultPage;
  std::error_code ignored;
  if (std::filesystem::exists(index, ignored)) {
    SendFile(index);
    return;
  }
  // The listing names the folder by the request target; on this system the
  // target's separators are already slashes, so nothing is turned.
  auto page = DirectoryListing(folder, url_);
  if (!page) {
    SendCannedMsg(404, path);
    return;
  }
  SendData(*page);
}
