// The words of several documents, gathered so that the dictionary can
// record them together: each word's record is then fetched once, gets all
// the new ids in the order the documents were added, and is written once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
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
  std::size_t SlotOf(std::string_view word, std::size_t hash) const;
  void Grow();

  std::vector<Word> words_;
  // The last id given to each word, beside words_ so that a repeat within
  // a document is found without touching the word's ids.
  std::vector<std::int32_t> lastIds_;
  // An open-addressing table from a word's hash to its index in words_. A
  // batch looks up millions of words; a slot holds the hash, so most probes
  // compare numbers and only a match reads the word itself.
  struct Slot {
    std::size_t hash = 0;
    std::uint32_t index = kEmpty;
  };
  static constexpr std::uint32_t kEmpty = UINT32_MAX;
  std::vector<Slot> slots_;
  std::size_t memoryBytes_ = 0;
};
