#include "server/dispatch/ZanduDispatcher.h"

#include <algorithm>
#include <cstdio>

#include "server/dispatch/ArchiveRecovery.h"
#include "server/dispatch/DispatcherSources.h"
#include "server/dispatch/HttpRequestIndexerHandler.h"
#include "server/indexing/DocumentFiles.h"
#include "server/shell/ConfigStore.h"
#include "server/shell/ServerLog.h"
#include "server/shell/ServerSettings.h"

ZanduDispatcher::ZanduDispatcher() : HandlerList(this), dataFolder_(Settings().DataPath) {
  SetViewHandler(&searchHandler_);
}

// The intake handler goes first: its indexer thread writes into the
// dictionary until everything queued is indexed.
ZanduDispatcher::~ZanduDispatcher() {
  indexerHandler_.reset();
  dictionary_.reset();
}

// The stores are opened, and the data folder brought back to a consistent
// state, before the handlers are registered: the intake handler reads the
// next id and reloads the queue when it is attached.
bool ZanduDispatcher::Init() {
  const bool mayCreate = Settings().firstTimePresent;
  dictionary_ = std::make_unique<Dictionary>(dataFolder_, mayCreate);
  if (!dictionary_->opened()) {
    LogMessage(0, "ZanduDispatcher::Init() - open of dictionary failed. Filepath [%s]", dataFolder_.c_str());
    return false;
  }
  const std::string titlesPath = dataFolder_ + "/docTitles.gdbm";
  if (!documentInfoFile_.Open(titlesPath, mayCreate)) {
    LogMessage(0, "ZanduDispatcher::Init() - open of document titles file %s failed.", titlesPath.c_str());
    return false;
  }
  ArchiveRecovery(*this, dictionary_->Recovered()).Run(GetFileId());

  indexerHandler_ = std::make_unique<HttpRequestIndexerHandler>();
  searchHandler_.SetSources(std::make_unique<DispatcherSources>(*this));
  Push(&searchHandler_);
  Push(indexerHandler_.get());
  return true;
}

std::optional<std::string> ZanduDispatcher::GetDocumentPath(int id) {
  char idText[35];
  std::snprintf(idText, sizeof idText, "%d", id);
  return GetDocumentPath(std::string(idText));
}

// Leading zeros stay: "007" and "7" name different files.
std::optional<std::string> ZanduDispatcher::GetDocumentPath(const std::string& idText) {
  if (idText.empty()) return std::nullopt;
  if (!std::all_of(idText.begin(), idText.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
  return DocumentFiles::Path(dataFolder_, idText);
}
