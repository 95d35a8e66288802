// Routes a request to a handler by the handler's name in the request
// target, and owns what the handlers share: the word dictionary, the
// document information file and the data folder.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "server/dispatch/HandlerList.h"
#include "server/search/HttpRequestSearchHandler.h"
#include "server/stores/Dictionary.h"
#include "server/stores/DocumentInfoFile.h"

class HttpRequestIndexerHandler;

class ZanduDispatcher : public HandlerList {
 public:
  // Copies the data folder from the settings; opens nothing yet.
  ZanduDispatcher();
  // Stops the indexer thread (waiting until everything queued is indexed),
  // then closes the stores.
  ~ZanduDispatcher() override;

  // The stored document's path: data folder, "/", the decimal id, ".ps";
  // none for an id text that is not all digits.
  virtual std::optional<std::string> GetDocumentPath(int id);
  virtual std::optional<std::string> GetDocumentPath(const std::string& idText);
  // Opens the stores and registers the search handler, then the intake
  // handler (which starts the indexer thread). False (logged) when a store
  // cannot be opened.
  virtual bool Init();

  Dictionary* GetDictionary() const { return dictionary_.get(); }
  DocumentInfoFile& GetDocumentInfoFile() { return documentInfoFile_; }
  const std::string& DataFolder() const { return dataFolder_; }

 private:
  std::unique_ptr<Dictionary> dictionary_;
  std::string dataFolder_;
  DocumentInfoFile documentInfoFile_;
  std::unique_ptr<HttpRequestIndexerHandler> indexerHandler_;
  HttpRequestSearchHandler searchHandler_;
};
