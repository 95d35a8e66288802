// The search sources of the running server: the dispatcher's word
// dictionary, document information file and data folder.
#pragma once

#include "server/search/SearchSources.h"

class ZanduDispatcher;

class DispatcherSources : public SearchSources {
 public:
  explicit DispatcherSources(ZanduDispatcher& dispatcher) : dispatcher_(dispatcher) {}

  std::unique_ptr<WordEntry> FindWord(const std::string& word) override;
  std::optional<DocumentListing> FindDocument(std::uint32_t id) override;
  std::optional<std::string> DocumentPath(const std::string& idText) override;

 private:
  ZanduDispatcher& dispatcher_;
};
