#include "server/dispatch/HttpRequestIndexerHandler.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>

#include "server/dispatch/ZanduDispatcher.h"
#include "server/shell/ConfigStore.h"
#include "server/shell/ServerLog.h"

namespace {

bool FileExists(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0;
}

void LogAlreadyExists(const std::string& path) {
  LogMessage(0, "HttpRequestIndexerHandler::storeFile() - file [%s] already exists, reject request to overwrite.",
             path.c_str());
}

}  // namespace

// Everything queued before the stop entry is indexed before this returns.
HttpRequestIndexerHandler::~HttpRequestIndexerHandler() { indexer_.Shutdown(); }

void HttpRequestIndexerHandler::SetDispatcher(ZanduDispatcher* dispatcher) {
  HttpRequestHandler::SetDispatcher(dispatcher);
  nextDocumentId_ = GetFileId();
  indexer_.Setup(dispatcher->GetDictionary(), dispatcher->DataFolder());
  indexer_.Launch();
}

void HttpRequestIndexerHandler::HandleRequest(HttpRequest& request) {
  const std::string* title = request.GetParam("title");
  if (title == nullptr || title->empty()) {
    request.SendCannedMsg(400);
    return;
  }
  const std::int32_t id = nextDocumentId_;
  if (id < 1 || id == INT32_MAX) {
    LogMessage(0, "HttpRequestIndexerHandler::request() - document id %d cannot be given out.", id);
    request.SendCannedMsg(500);
    return;
  }
  // Checked before the title is recorded, so that a refused request leaves
  // the title record of an existing document as it was.
  std::optional<std::string> path = dispatcher_->GetDocumentPath(id);
  if (!path || !DocumentPathUsable(*path)) {
    request.SendCannedMsg(500);
    return;
  }

  DocumentInfoFile& titles = dispatcher_->GetDocumentInfoFile();
  if (!titles.Add(*title, id)) {
    LogMessage(0, "HttpRequestIndexerHandler::request() - failed to add document title.");
    request.SendCannedMsg(400);
    return;
  }
  path = storeFile(request.GetBody(), request.GetContentLength());
  if (!path) {
    titles.Delete(id);
    request.SendCannedMsg(500);
    return;
  }
  indexer_.Add(*path, id, false);
  SendReply(request, id);
}

bool HttpRequestIndexerHandler::DocumentPathUsable(const std::string& path) const {
  if (FileExists(path)) {
    LogAlreadyExists(path);
    return false;
  }
  if (!QueueEntry::PathFits(path)) {
    LogMessage(0, "HttpRequestIndexerHandler::request() - document path [%s] is too long for the indexer queue.",
               path.c_str());
    return false;
  }
  return true;
}

// The id advances only after the whole body is in the file, so after any
// failure the same id is offered to the next request. A request without a
// body, or with an empty one, counts as a failed write.
std::optional<std::string> HttpRequestIndexerHandler::storeFile(const char* body, int length) {
  std::optional<std::string> path = dispatcher_->GetDocumentPath(nextDocumentId_);
  if (!path) return std::nullopt;
  // "x": an existing document is never overwritten, even one that appeared
  // since the request checked for it.
  std::FILE* file = std::fopen(path->c_str(), "wbx");
  if (file == nullptr) {
    if (errno == EEXIST) {
      LogAlreadyExists(*path);
    } else {
      LogMessage(0, "HttpRequestIndexerHandler::storeFile() - failed to open file [%s]", path->c_str());
    }
    return std::nullopt;
  }
  const bool written =
      body != nullptr && length > 0 && std::fwrite(body, static_cast<std::size_t>(length), 1, file) == 1;
  // Data still buffered reaches the file at the close, which can fail too.
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed) {
    LogMessage(0, "HttpRequestIndexerHandler::storeFile() - fwrite failed. Perhaps out of disk space?");
    std::remove(path->c_str());
    return std::nullopt;
  }
  nextDocumentId_ += 1;
  if (!SetFileId(nextDocumentId_)) {
    LogMessage(0, "HttpRequestIndexerHandler::storeFile() - failed to update registry with next document Id %d.",
               nextDocumentId_);
  }
  return path;
}

void HttpRequestIndexerHandler::SendReply(HttpRequest& request, std::int32_t id) {
  if (!request.SendReplyHeader(200, ".txt")) {
    LogMessage(0, "HttpRequestIndexerHandler::request() - SendReplyHeader failed.");
    return;
  }
  if (!request.SendData("\r\n")) {
    LogMessage(0, "HttpRequestIndexerHandler::request() - SendData failed.");
    return;
  }
  const std::string idText = std::to_string(id);
  request.SendData("Document has been indexed and stored\r\n"
                   "Document Id: " + idText + "\r\n"
                   "You can find this document by going to the URL searcher?searchStr=" + idText +
                   "&SubmitSearch=Search&searchType=Document+ID\r\n");
}
