#include "server/http/CWebDoc.h"

#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <new>

#include "platform/ErrorText.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/Socket.h"
#include "server/http/CClient.h"
#include "server/http/CListen.h"
#include "server/http/FormatErrorText.h"
#include "server/http/HttpTime.h"
#include "server/shell/AppState.h"
#include "server/shell/ServerLog.h"
#include "server/shell/ServerSettings.h"

namespace {

// The system's largest listen queue: a burst of connections waits there
// instead of being refused.
constexpr int kListenBacklog = asio::socket_base::max_listen_connections;
// A request still arriving after this many seconds may lose its slot.
constexpr std::time_t kSlowRequestGrace = 3;
// How long accepting rests when the process has run out of descriptors.
constexpr std::chrono::milliseconds kAcceptPause(100);
// A receive notification reads at most this much; the rest keeps the
// socket readable for the next turn.
constexpr std::size_t kReadPiece = 1 << 20;
// Status texts formatted from arguments are cut to this many characters.
constexpr std::size_t kStatusTextLimit = 199;

constexpr const char* kPortInUseMessage =
    "The WWW port is already in use! Try using the '-port NN' command line  option when starting Docuvelle. "
    "(NN is the new port number). You could also try setting the registry directly, but be very careful! "
    "(HKEY_LOCAL_MACHINE\\SOFTWARE\\Tarnwick Software\\Docuvelle\\Server\\PortNumber)";

}  // namespace

CWebDoc::CWebDoc(RequestRouter* dispatcher)
    : dispatcher_(dispatcher), clock_([] { return std::time(nullptr); }) {}

CWebDoc::~CWebDoc() = default;

bool CWebDoc::OnNewDocument() {
  ReopenAccessLog();
  return StartListener();
}

bool CWebDoc::StartListener() {
  try {
    listener_ = std::make_unique<CListen>(this);
  } catch (const std::bad_alloc&) {
    platform::ServerMessageBox("Unable to allocate memory for listener socket!");
    return false;
  }
  const int port = Settings().port;
  LogMessage(2, "Attempting to start up server socket on tcp/ip port %d", port);

  const int createError = listener_->Create(port);
  if (createError != 0) {
    listener_.reset();
    if (createError == platform::WSAEADDRINUSE) {
      LogMessage(2, "%s", kPortInUseMessage);
      platform::ServerMessageBox(kPortInUseMessage);
    } else {
      platform::ServerMessageBox("Listener socket Create failed: " + FormatErrorText(createError) + "\n");
    }
    return false;
  }
  title_ = "Docuvelle Server";

  const int listenError = listener_->Listen(kListenBacklog);
  if (listenError != 0) {
    listener_.reset();
    platform::ServerMessageBox("Listener socket Listen failed: " + FormatErrorText(listenError) + "\n");
    return false;
  }
  TheAppState().serverRunning = true;
  return true;
}

bool CWebDoc::OnAccept() {
  // The system call itself, so that its errno is what decides: out of
  // descriptors or memory, accepting rests for a moment. The peer's address
  // comes with the connection.
  asio::ip::tcp::endpoint peer;
  const int fd = platform::AcceptConnection(listener_->Acceptor().native_handle(), peer);
  if (fd < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return false;  // nothing (more) waiting
  const int acceptError = errno;
  Status(StatusTimeText(Now()));
  Status(" - Connection request:");
  std::unique_ptr<CClient> client;
  asio::error_code error;
  try {
    client = std::make_unique<CClient>(this);
  } catch (const std::bad_alloc&) {
    if (fd >= 0) platform::Close(fd);
    Status(">> Unable to create client socket! <<\n");
    return false;
  }
  if (fd >= 0) client->Socket().assign(asio::ip::tcp::v4(), fd, error);
  if (fd < 0 || error) {
    const int failure = fd < 0 ? acceptError : error.value();
    if (fd >= 0) platform::Close(fd);
    Status(">> Unable to accept client connecton! <<\n");
    if (failure == EMFILE || failure == ENFILE || failure == ENOBUFS || failure == ENOMEM) {
      listener_->PauseAccepting(kAcceptPause);
    }
    return false;
  }
  client->GetClientName(peer, Settings().ResolveClientNames);

  if (clients_.size() >= static_cast<std::size_t>(Settings().MaxConnects)) MakeRoomFromSlowRequest();
  if (clients_.size() >= static_cast<std::size_t>(Settings().MaxConnects) ||
      BufferedBytes() > Settings().MaxBufferedBytes) {
    // The page is small and the socket new: it goes out in one send.
    client->SendCannedMsg(503);
    client->WriteReply();
    client->Close();
    client.reset();
    Status("  Connection rejected - MaxConnects\n");
    return true;
  }
  Status("  Connection accepted!!!\n");
  clients_.push_back(std::move(client));
  clients_.back()->StartReceiving();
  return true;
}

std::vector<char>& CWebDoc::ReadBuffer() {
  if (readBuffer_.empty()) readBuffer_.resize(kReadPiece);
  return readBuffer_;
}

// Clients that send their request a byte at a time could hold every slot
// for ever; when all are taken, the one that has sent its request the
// longest, for more than a few seconds, gives its slot to the newcomer.
void CWebDoc::MakeRoomFromSlowRequest() {
  CClient* slowest = nullptr;
  for (const auto& client : clients_) {
    if (client->RequestEnded() || Now() - client->CreationTime() < kSlowRequestGrace) continue;
    if (slowest == nullptr || client->CreationTime() < slowest->CreationTime()) slowest = client.get();
  }
  if (slowest == nullptr) return;
  StatusPrintf(">>> Slow request dropped for a new client: %s\n", slowest->PeerAddress().c_str());
  KillSocket(slowest);
}

std::size_t CWebDoc::BufferedBytes() const {
  std::size_t total = 0;
  for (const auto& client : clients_) total += client->BufferedBytes();
  return total;
}

void CWebDoc::KillSocket(CClient* client) {
  for (auto it = clients_.begin(); it != clients_.end(); ++it) {
    if (it->get() != client) continue;
    std::unique_ptr<CClient> found = std::move(*it);
    clients_.erase(it);
    found->CancelNotifications();
    found->Close();
    found.reset();
    Status("  Connection closed.\n");
    return;
  }
  ReportMissingClient();
}

void CWebDoc::KillFinishedSocket(CClient* client) {
  for (const auto& open : clients_) {
    if (open.get() != client) continue;
    if (open->CloseFlag()) {
      KillSocket(client);
      return;
    }
    break;  // a newer connection at the same address: not the one named
  }
  ReportMissingClient();
}

void CWebDoc::ReportMissingClient() {
  Verbose(">> Uh oh! - Might have a sync problem.\n");
  Verbose(">> Couldn't find delete-pending socket in client list.\n");
}

void CWebDoc::CheckIdle() {
  const std::time_t cutoff = Now() - Settings().IdleTimeout;
  Verbose("--- Checking for idle connections ---\n");
  for (auto it = clients_.begin(); it != clients_.end();) {
    CClient* client = (it++)->get();  // the successor first: the client may go
    if (client->CloseFlag()) {
      KillSocket(client);
    } else if (client->LastActivity() < cutoff) {
      StatusPrintf(">>> Idle timeout on client: %s\n", client->PeerAddress().c_str());
      KillSocket(client);
    }
  }
  if (Settings().AccessLogEnabled) accessLog_.Flush();
}

void CWebDoc::OnCloseDocument() {
  while (!clients_.empty()) KillSocket(clients_.front().get());
  listener_.reset();
  if (Settings().AccessLogEnabled) accessLog_.Close();
}

void CWebDoc::ReopenAccessLog() {
  const ServerSettings& settings = Settings();
  accessLog_.Reopen(settings.accessLogPath, settings.AccessLogEnabled);
}

void CWebDoc::AccessLogWrite(const AccessRecord& record) {
  if (Settings().AccessLogEnabled) accessLog_.Write(record);
}

void CWebDoc::StatusAppend(const std::string& text) {
  if (!Settings().StatusEnabled || text.empty()) return;
  // The view draws nothing, so a moved line needs no further update.
  status_.Append(text);
}

void CWebDoc::Status(const std::string& text) {
  if (Settings().StatusEnabled) StatusAppend(text);
}

void CWebDoc::Verbose(const std::string& text) {
  if (Settings().VerboseStatus) Status(text);
}

void CWebDoc::StatusPrintf(const char* format, ...) {
  char text[kStatusTextLimit + 1];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  Status(text);
}
