// One record of the word dictionary: a word and the ids of the documents
// that hold it, each id once, in the order they were first recorded.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "server/stores/IndexDatum.h"

class WordEntry {
 public:
  // A word with no ids yet.
  WordEntry(const char* word, int length);
  // From a fetched record: the word from the key, value size / 4 ids.
  WordEntry(const IndexDatum& key, const IndexDatum& value);
  virtual ~WordEntry() = default;
  WordEntry(const WordEntry&) = default;
  WordEntry& operator=(const WordEntry&) = default;
  WordEntry(WordEntry&&) = default;
  WordEntry& operator=(WordEntry&&) = default;

  virtual IndexDatum Key() const;    // the word's bytes, no terminator
  virtual IndexDatum Value() const;  // the ids, 4 little-endian bytes each

  // Appends the id unless it is there already; true when appended.
  bool AddDocument(std::int32_t id);

  const std::string& Word() const { return word_; }
  const std::vector<std::int32_t>& Ids() const { return ids_; }

 private:
  std::string word_;
  std::vector<std::int32_t> ids_;
  // Documents are indexed in id order, so a word's ids are nearly always
  // ascending; while they are, a larger new id needs no search.
  bool ascending_ = true;
};
