#include "server/http/CClient.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <new>
#include <vector>

#include "platform/ErrorText.h"
#include "platform/FileHandle.h"
#include "platform/MessageLoop.h"
#include "platform/OpenBeneath.h"
#include "platform/Socket.h"
#include "server/http/AccessCheck.h"
#include "server/http/CWebDoc.h"
#include "server/http/CannedPage.h"
#include "server/http/ContentTypeTable.h"
#include "server/http/DirectoryListing.h"
#include "server/http/HtmlEscape.h"
#include "server/http/HttpMethod.h"
#include "server/http/HttpTime.h"
#include "server/http/RequestRouter.h"
#include "server/http/UrlPath.h"
#include "server/shell/ServerLog.h"
#include "server/shell/ServerSettings.h"
#include "server/shell/WindowMessages.h"

namespace {

// Files up to this size are read into the reply, so that header and
// content leave in one send; larger ones are streamed from the descriptor.
constexpr std::int64_t kInlineFileLimit = 16 * 1024;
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

// The request target as a path below the web folder.
std::string RelativeTarget(const std::string& url) {
  return !url.empty() && url.front() == '/' ? url.substr(1) : url;
}

// True when a name on the path begins with ".": hidden files are not
// served ("." and ".." themselves are resolved when the path is opened).
bool HasHiddenName(const std::string& path) {
  std::size_t start = 0;
  while (start < path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string_view name(path.data() + start, end - start);
    if (!name.empty() && name.front() == '.' && name != "." && name != "..") return true;
    start = end + 1;
  }
  return false;
}

// A file name as it may stand between the quotes of a header: no quotes,
// backslashes or control bytes.
std::string QuotableName(const std::string& name) {
  std::string quotable;
  for (const char c : name) {
    if (c != '"' && c != '\\' && static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) quotable += c;
  }
  return quotable;
}

// Opens a regular file for reading only, or gives -1: folders, pipes and
// devices count as missing (opening a pipe without a writer would wait).
// Keeps an open descriptor only when it is a regular file; -1 otherwise.
int RegularFileOrClose(int fd, platform::FileStatus& status) {
  if (fd < 0) return -1;
  if (platform::StatusOf(fd, status) != 0 || status.kind != platform::FileKind::kRegular) {
    platform::Close(fd);
    return -1;
  }
  return fd;
}

int OpenForReading(const std::string& path, platform::FileStatus& status) {
  return RegularFileOrClose(platform::OpenForReading(path), status);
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
  watching_ = true;
  // A client usually sends its request with the connection: reading it now
  // saves a turn of the loop.
  ReadThenWatch();
}

void CClient::ReadThenWatch() {
  std::weak_ptr<int> alive = alive_;
  OnReadable();
  // Once the reply is out nothing more is read: the connection is closed.
  if (!alive.expired() && watching_ && !closeFlag_) WaitForData();
}

void CClient::CancelNotifications() {
  watching_ = false;
  asio::error_code ignored;
  socket_.cancel(ignored);
}

void CClient::Close() {
  if (!socket_.is_open()) return;
  if (inputMayRemain_) DiscardAvailable();
  asio::error_code ignored;
  socket_.close(ignored);
}

void CClient::WaitForData() {
  std::weak_ptr<int> alive = alive_;
  socket_.async_wait(asio::ip::tcp::socket::wait_read, [this, alive](const asio::error_code& error) {
    if (alive.expired() || error == asio::error::operation_aborted) return;
    ReadThenWatch();
  });
}

void CClient::OnReadable() {
  if (!watching_) return;
  // One connection carries one request: what follows it is read and dropped.
  if (requestEnded_) {
    if (DiscardAvailable()) watching_ = false;
    return;
  }
  std::vector<char>& piece = owner_->ReadBuffer();
  const platform::Transfer received = platform::Receive(NativeSocket(), piece.data(), piece.size());
  if (platform::NothingNow(received.error)) return;
  if (platform::WinsockErrorFromErrno(received.error) == platform::WSAECONNRESET) {
    owner_->Status("WSAECONNERESET\n");
  }
  if (received.count == 0) {
    OnPeerGone();
    return;
  }
  lastActivity_ = owner_->Now();
  OnReceive(piece.data(), received.count);
  // A request that ended with a read that did not fill the buffer left the
  // socket empty: closing needs no drain.
  if (requestEnded_ && received.count < piece.size() && reader_.EndsAtLastByte()) {
    inputMayRemain_ = false;
  }
}

// The socket stays readable for ever once the peer has closed, so it is no
// longer watched. A connection without a request to answer gives its slot
// (and its buffers) back at once.
void CClient::OnPeerGone() {
  watching_ = false;
  reader_.Release();
  closeFlag_ = true;
  PostKill();
}

void CClient::OnReceive(const char* data, std::size_t count) {
  const RequestReader::Progress progress = ReadRequest(data, count);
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
  platform::MessageLoop::Instance().PostToMainWindow(kMsgBusy, AsMessageParameter(this));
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
  platform::MessageLoop::Instance().PostToMainWindow(kMsgKillSocket, AsMessageParameter(this));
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

RequestReader::Progress CClient::ReadRequest(const char* data, std::size_t count) {
  if (!reader_.Fits(count)) return RequestReader::Progress::kTooLarge;
  // Counted as the buffer will be once grown, so that all connections
  // together never hold more than the limit.
  if (owner_->BufferedBytes() - reader_.Held() + reader_.HeldAfter(count) > Settings().MaxBufferedBytes) {
    return RequestReader::Progress::kBusy;
  }
  try {
    reader_.Append(data, count);
  } catch (const std::bad_alloc&) {
    return RequestReader::Progress::kBusy;  // out of memory: refuse, do not die
  }
  const RequestReader::Progress progress = reader_.Examine();
  if (progress == RequestReader::Progress::kIncomplete && reader_.ExpectsContinue() && !continueSent_) {
    // The client holds its body back until it hears this (or a second passes).
    continueSent_ = true;
    reply_.AddBytes("HTTP/1.1 100 Continue\r\n\r\n");
    WriteReply();
  }
  if (reader_.RequestLineSeen() && url_.empty()) {
    url_ = reader_.Target();
    const std::string& webFolder = Settings().webFolder;
    filePath_ = webFolder + RelativeTarget(url_);
  }
  return progress;
}

bool CClient::DiscardAvailable() {
  char sink[65536];
  std::size_t drained = 0;
  while (drained < kDrainLimit) {
    const platform::Transfer received = platform::Receive(NativeSocket(), sink, sizeof sink);
    if (received.error != 0) return !platform::NothingNow(received.error);
    if (received.count == 0) return true;
    drained += received.count;
  }
  return false;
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
  // HEAD is answered as GET is, without the body.
  headOnly_ = reader_.Method() == kMethodHead;
  query_.Parse(url_, static_cast<std::size_t>(Settings().MaxQueryParameters));
  RequestRouter* dispatcher = owner_->Dispatcher();
  if (dispatcher != nullptr && dispatcher->Dispatch(url_, *this)) {
    reader_.Release();
    closeRequested_ = true;
    return;
  }
  switch (reader_.Method()) {
    case kMethodPost:
    case kMethodPut:
      SendCannedMsg(404, url_);
      break;
    case kMethodGet:
    case kMethodHead:
      ProcessGet();
      break;
    default:
      owner_->StatusPrintf("   Unknown method requested: %s\n", url_.c_str());
      SendCannedMsg(405, url_);
      break;
  }
}

// A static file or folder of the web folder. The path is decoded once and
// opened beneath the web folder, so what lies outside it gets the same
// refusal whether it exists or not; pages name the request target, never a
// local path.
void CClient::ProcessGet() {
  reader_.Release();
  const std::optional<std::string> path = DecodedPath(url_);
  if (!path) {
    SendCannedMsg(400);
    return;
  }
  if (url_.empty() || HasHiddenName(*path)) {
    SendCannedMsg(404, url_);
    return;
  }
  WebFolder::Opened opened = owner_->Web().Open(Settings().webFolder, RelativeTarget(*path), owner_->Now());
  platform::FileHandle target(opened.fd);
  if (target.Get() < 0) {
    if (opened.error == EXDEV) {
      RefuseAccess();
    } else {
      SendCannedMsg(404, url_);
    }
    return;
  }
  platform::FileStatus status;
  // Pipes and devices count as missing: reading them could wait for ever.
  if (platform::StatusOf(target.Get(), status) != 0 || status.kind == platform::FileKind::kOther) {
    SendCannedMsg(404, url_);
    return;
  }
  filePath_ = std::move(opened.path);
  const ServerSettings& settings = Settings();
  switch (::CheckAccess(filePath_, reader_.User(), reader_.Password(), settings.RequireAuthentication)) {
    case kAccessGranted:
      closeRequested_ = true;
      if (status.kind != platform::FileKind::kFolder) {
        SendFileHeaders(target.Release(), status, filePath_);
      } else if (path->back() != '/') {
        // Relative links in the folder's page resolve against the folder.
        Redirect(url_.substr(0, url_.find('?')) + "/" + std::string(QueryPart(url_)));
      } else {
        SendDirectory(target.Get(), *path);
      }
      break;
    case kAccessNeedsLogin:
      closeRequested_ = true;
      accessRecord_.status = 401;
      SendData("HTTP/1.0 401 Unauthorized\r\nWWW-Authenticate: Basic realm = \"Docuvelle\"\r\n\r\n");
      break;
    case kAccessRefused:
      RefuseAccess();
      break;
    default:
      // Credentials are stored but compared with nothing: no reply, and the
      // sweep closes the connection.
      break;
  }
}

void CClient::RefuseAccess() {
  closeRequested_ = true;
  accessRecord_.status = 401;
  SendData("HTTP/1.0 401 Unauthorized\r\n\r\n");
}

void CClient::Redirect(const std::string& location) {
  SendReplyHeader(301, ".html");
  SendData("Location: " + location + "\r\n\r\n");
  SendData("<A HREF=\"" + HtmlEscape(location) + "\">" + HtmlEscape(location) + "</A>\r\n");
}

bool CClient::GetClientName(const asio::ip::tcp::endpoint& peer, bool resolve) {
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
  const platform::HostName host = platform::ReverseLookup(peer);
  if (host.error != 0) {
    owner_->StatusPrintf(" Unable to get host name: %s. Err: %d\n", address.c_str(), host.error);
    return false;
  }
  accessRecord_.host = host.name;
  owner_->StatusPrintf(" %s (%s)\n", host.name.c_str(), address.c_str());
  return true;
}

bool CClient::IsHandlerName(std::string_view name) const { return query_.HandlerName() == name; }

const char* CClient::GetBody() const { return reader_.Body(); }

int CClient::GetContentLength() const { return reader_.ContentLength(); }

const std::string* CClient::GetParam(std::string_view name) const { return query_.Find(name); }

const std::string& CClient::GetURL() const { return url_; }

bool CClient::SendData(std::string_view text) {
  reply_.AddBytes(headOnly_ ? HeaderPart(text) : text);
  return !reply_.Failed();
}

// The part of text that still belongs to the header block: for HEAD,
// everything after the blank line that ends it is dropped.
std::string_view CClient::HeaderPart(std::string_view text) {
  if (headerEnded_) return {};
  constexpr std::string_view kBlankLine = "\r\n\r\n";
  const std::string joined = headerTail_ + std::string(text);
  const std::size_t end = joined.find(kBlankLine);
  if (end == std::string::npos) {
    headerTail_ = joined.substr(joined.size() - std::min(joined.size(), kBlankLine.size() - 1));
    return text;
  }
  headerEnded_ = true;
  return text.substr(0, end + kBlankLine.size() - headerTail_.size());
}

bool CClient::SendOK() { return SendData("HTTP/1.0 200 OK\r\n"); }

bool CClient::SendReplyHeader(int code, const std::string& extension) {
  // The reason phrase is "OK" whatever the code. The access log records
  // the status that went out.
  accessRecord_.status = code;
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

bool CClient::SendFile(const std::string& path, const std::string& inlineName) {
  const ServerSettings& settings = Settings();
  std::string opened = path;
  platform::FileStatus status;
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
  return SendFileHeaders(fd, status, opened, inlineName);
}

// The header block, then the file's content: a small file read into the
// reply, a larger one streamed from the descriptor (which the reply takes
// over; a converted file may be deleted at once).
bool CClient::SendFileHeaders(int fd, const platform::FileStatus& status, const std::string& name,
                              const std::string& inlineName) {
  const std::int64_t size = status.size;
  if (reader_.RequestLineSeen()) {
    if (!SendReplyHeader(200, ExtensionOf(name))) {
      platform::Close(fd);
      return false;
    }
    SendData("Last-modified: " + HttpDateText(status.modified) + "  GMT\r\n");
    // The whole length, also beyond 2 GiB.
    SendData("Content-length: " + std::to_string(static_cast<long long>(size)) + "\r\n");
    if (!inlineName.empty()) SendData("Content-Disposition: inline; filename=\"" + QuotableName(inlineName) + "\"\r\n");
    SendData("\r\n");
  }
  if (headOnly_) {
    platform::Close(fd);
    return true;
  }
  if (size <= kInlineFileLimit && SendSmallFile(fd, size)) return true;
  reply_.AddFile(fd, size, [this](std::int64_t count) { accessRecord_.bytes += count; });
  return true;
}

// Reads the whole file into the reply; false (nothing queued, descriptor
// kept) when it did not read as long as it was when it was opened.
bool CClient::SendSmallFile(int fd, std::int64_t size) {
  std::string content(static_cast<std::size_t>(size), '\0');
  if (!platform::ReadExactly(fd, content)) return false;
  platform::Close(fd);
  SendData(content);
  accessRecord_.bytes += size;
  return true;
}

// Serves a folder's default page when it has one (opened beneath the
// folder, so a link out of it is not followed), else lists the folder.
void CClient::SendDirectory(int folder, const std::string& path) {
  const std::string& defaultPage = Settings().defaultPage;
  const int index = platform::OpenBeneathForReading(folder, defaultPage);
  if (index >= 0) {
    platform::FileStatus status;
    const int page = RegularFileOrClose(index, status);
    if (page >= 0) {
      SendFileHeaders(page, status, filePath_ + "/" + defaultPage);
    } else {
      SendCannedMsg(404, url_);
    }
    return;
  }
  if (errno != ENOENT) {
    SendCannedMsg(404, url_);
    return;
  }
  const std::string shown = path.size() > 1 ? path.substr(0, path.size() - 1) : path;
  auto page = DirectoryListing(filePath_ + "/", shown);
  if (!page) {
    SendCannedMsg(404, url_);
    return;
  }
  SendReplyHeader(200, ".html");
  SendData("\r\n");
  SendData(*page);
}
