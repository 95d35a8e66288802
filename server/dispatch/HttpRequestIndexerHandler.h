// The intake handler "indexer": stores a submitted document under the next
// document id, records its title, queues it for the indexer thread and
// answers with the id. It owns the indexer thread: attaching the handler to
// the dispatcher starts it, destroying the handler stops it after
// everything queued is indexed.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "server/dispatch/HttpRequestHandler.h"
#include "server/indexing/IndexerThread.h"
#include "server/indexing/TextExtractor.h"

class HttpRequestIndexerHandler : public HttpRequestHandler {
 public:
  // A document's body is written under its path + this suffix until it is
  // complete on the disk.
  static constexpr const char* kStagingSuffix = ".part";
  static std::string StagingPath(const std::string& documentPath);

  HttpRequestIndexerHandler() = default;
  ~HttpRequestIndexerHandler() override;

  // Reads the next document id, reloads the queue's entry files and
  // starts the indexer thread, which extracts the text of documents
  // without marked text lines with the interpreter of the settings.
  void SetDispatcher(ZanduDispatcher* dispatcher) override;
  const char* GetName() const override { return "indexer"; }
  // Takes the body as the document and the "title" parameter as its title.
  void HandleRequest(HttpRequest& request) override;

 private:
  bool DocumentPathUsable(const std::string& path) const;
  bool DiskHasRoomFor(int bodyLength) const;
  // Writes the body to the next id's document file and advances the id;
  // the file's path, or none (logged, nothing left behind).
  std::optional<std::string> storeFile(const char* body, int length);
  // Writes and syncs the body under the staging name; false, logged, when
  // it could not (nothing is left behind then).
  static bool StageBody(const std::string& path, const std::string& staged, const char* body, int length);
  void SendReply(HttpRequest& request, std::int32_t id);

  std::int32_t nextDocumentId_ = 0;
  // Declared before the thread that uses it, so that it outlives it.
  std::unique_ptr<TextExtractor> extractor_;
  IndexerThread indexer_;
};
