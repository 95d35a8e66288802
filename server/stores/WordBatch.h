// The words of several documents, gathered so that the dictionary can
// record them together: each word's record is then fetched once, gets all
// the new ids in the order the documents were added, and is written once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class WordBatch {
 public:
  struct Word {
    std::string word;
    std::vector<std::int32_t> ids;  // each once, in the order added
  };

  // Adds the id to every word (maximal run of ASCII letters) of the text.
  // A document's texts are added one after another, before the next
  // document's.
  void AddText(std::string_view text, std::int32_t documentId);

  // In the order each word was first added.
  const std::vector<Word>& Words() const { return words_; }
  bool empty() const { return words_.empty(); }
  // A rough count of the memory the batch holds, to cap its size.
  std::size_t MemoryBytes() const { return memoryBytes_; }

 private:
  void Add(std::string_view word, std::int32_t documentId);

  std::vector<Word> words_;
  // Looked up by the word's bytes in the text, without a copy: most words
  // of a document are there already.
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view word) const { return std::hash<std::string_view>{}(word); }
  };
  std::unordered_map<std::string, std::size_t, Hash, std::equal_to<>> positions_;  // word -> index in words_
  std::size_t memoryBytes_ = 0;
};
