/*
 * Answers the searcher's lookups from the dispatcher: words from its dictionary, titles and time
 * stamps from its document information file, and paths by id text.
 */
#include "server/dispatch/DispatcherSources.h"

#include "server/dispatch/ZanduDispatcher.h"

std::unique_ptr<WordEntry> DispatcherSources::FindWord(const std::string& word) {
  Dictionary* dictionary = dispatcher_.GetDictionary();
  // A missing dictionary gives no match rather than a failure.
  if (dictionary == nullptr) return nullptr;
  return dictionary->Find(word.data(), static_cast<int>(word.size()));
}

std::optional<DocumentListing> DispatcherSources::FindDocument(std::uint32_t id) {
  // The unsigned id is cast to the signed id the store is keyed by.
  std::unique_ptr<DocumentInfo> info = dispatcher_.GetDocumentInfoFile().Find(static_cast<std::int32_t>(id));
  if (!info) return std::nullopt;
  return DocumentListing{info->Title(), info->TimeStamp()};
}

std::optional<std::string> DispatcherSources::DocumentPath(const std::string& idText) {
  return dispatcher_.GetDocumentPath(idText);
}
