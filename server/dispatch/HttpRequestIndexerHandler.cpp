#include "server/dispatch/HttpRequestIndexerHandler.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string_view>

#include "platform/ChildProcess.h"
#include "platform/DurableFile.h"
#include "platform/Files.h"
#include "server/dispatch/ZanduDispatcher.h"
#include "server/search/ChildTextExtraction.h"
#include "server/shell/ConfigStore.h"
#include "server/shell/ServerLog.h"
#include "server/shell/ServerSettings.h"

namespace {

// Left free for the stores beside a new document: a title record, the
// word records of the queue, and gdbm's own growth.
constexpr std::uint64_t kDiskReserve = 1 << 20;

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
  // Without an interpreter folder there is nothing to extract text with:
  // such documents are indexed by their marked parts only.
  if (!Settings().GSPath.empty()) {
    DocumentInfoFile* titles = &dispatcher->GetDocumentInfoFile();
    extractor_ = std::make_unique<ChildTextExtraction>(
        platform::OwnProgramPath(), [titles](std::int32_t id) -> std::optional<std::string> {
          std::unique_ptr<DocumentInfo> info = titles->Find(id);
          if (!info) return std::nullopt;
          return info->Title();
        });
    indexer_.SetExtractor(extractor_.get());
  }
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

  // The title record is durable before the document exists, and the
  // document and its entry file are durable before the id advances and the
  // reply says so; a crash at any point leaves either no trace that the
  // start-up recovery does not remove, or the complete document.
  if (!DiskHasRoomFor(request.GetContentLength())) {
    request.SendCannedMsg(500);
    return;
  }
  DocumentInfoFile& titles = dispatcher_->GetDocumentInfoFile();
  if (!titles.Add(*title, id) || !titles.Sync()) {
    LogMessage(0, "HttpRequestIndexerHandler::request() - failed to add document title.");
    titles.Delete(id);
    request.SendCannedMsg(400);
    return;
  }
  path = storeFile(request.GetBody(), request.GetContentLength());
  if (!path) {
    titles.Delete(id);
    titles.Sync();
    request.SendCannedMsg(500);
    return;
  }
  indexer_.Append(*path, id);
  SendReply(request, id);
}

// A store whose write fails for want of space needs a recovery, which
// needs space too; so a document is refused while the disk is nearly full,
// before anything is written.
bool HttpRequestIndexerHandler::DiskHasRoomFor(int bodyLength) const {
  const std::optional<std::uint64_t> free = platform::FreeBytes(dispatcher_->DataFolder());
  const std::uint64_t needed = static_cast<std::uint64_t>(std::max(bodyLength, 0)) + kDiskReserve;
  if (!free || *free >= needed) return true;
  LogMessage(0, "HttpRequestIndexerHandler::request() - only %llu bytes free in [%s], the document is refused.",
             static_cast<unsigned long long>(*free), dispatcher_->DataFolder().c_str());
  return false;
}

bool HttpRequestIndexerHandler::DocumentPathUsable(const std::string& path) const {
  if (platform::Exists(path)) {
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
//
// The body is written and synced under a staging name first; the entry
// file follows, and only then does the document take its own name. So a
// document that can be seen under its id always has its entry file until
// its words are durable, and a crash in between leaves only a staging file
// and an entry file without a document, both removed at the next start.
std::optional<std::string> HttpRequestIndexerHandler::storeFile(const char* body, int length) {
  std::optional<std::string> path = dispatcher_->GetDocumentPath(nextDocumentId_);
  if (!path) return std::nullopt;
  const std::string staged = StagingPath(*path);
  if (!StageBody(*path, staged, body, length)) return std::nullopt;
  if (!indexer_.Persist(*path, nextDocumentId_)) {
    platform::RemoveFile(staged);
    return std::nullopt;
  }
  const int error = platform::RenameWithoutReplacing(staged, *path);
  if (error != 0) {
    // "exists": an existing document is never overwritten, even one that
    // appeared since the request checked for it.
    if (error == EEXIST) {
      LogAlreadyExists(*path);
    } else {
      LogMessage(0, "HttpRequestIndexerHandler::storeFile() - failed to open file [%s]", path->c_str());
    }
    platform::RemoveFile(staged);
    indexer_.Forget(*path, nextDocumentId_);
    return std::nullopt;
  }
  nextDocumentId_ += 1;
  if (!SetFileId(nextDocumentId_)) {
    LogMessage(0, "HttpRequestIndexerHandler::storeFile() - failed to update registry with next document Id %d.",
               nextDocumentId_);
  }
  return path;
}

std::string HttpRequestIndexerHandler::StagingPath(const std::string& documentPath) {
  return documentPath + kStagingSuffix;
}

bool HttpRequestIndexerHandler::StageBody(const std::string& path, const std::string& staged, const char* body,
                                          int length) {
  if (body == nullptr || length <= 0) {
    LogMessage(0, "HttpRequestIndexerHandler::storeFile() - fwrite failed. Perhaps out of disk space?");
    return false;
  }
  const int error = platform::CreateFileDurably(staged, std::string_view(body, static_cast<std::size_t>(length)));
  if (error == 0) return true;
  if (error == EEXIST || error == EACCES || error == ENOENT || error == ENOTDIR || error == EROFS) {
    LogMessage(0, "HttpRequestIndexerHandler::storeFile() - failed to open file [%s]", path.c_str());
  } else {
    LogMessage(0, "HttpRequestIndexerHandler::storeFile() - fwrite failed. Perhaps out of disk space?");
  }
  return false;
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
