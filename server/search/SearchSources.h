// What the search and view flows read: the word index, the titles and the
// paths of the stored documents. The server reads the dispatcher's stores;
// tests put their own in place.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "server/search/ResultPage.h"
#include "server/stores/WordEntry.h"

class SearchSources {
 public:
  virtual ~SearchSources() = default;
  // The record of a (lower-case) word, or none when it is not indexed.
  virtual std::unique_ptr<WordEntry> FindWord(const std::string& word) = 0;
  // The title and time stamp of a document, or none.
  virtual std::optional<DocumentListing> FindDocument(std::uint32_t id) = 0;
  // The stored document's path for an id text; none when the text is no id.
  virtual std::optional<std::string> DocumentPath(const std::string& idText) = 0;
};
