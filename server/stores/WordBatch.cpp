#include "server/stores/WordBatch.h"

namespace {

// Only the 52 ASCII letters make words; every other byte separates them.
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// A word's share of the memory beside its letters and ids: the entry in
// words_, the map's node and the two copies' headers.
constexpr std::size_t kWordOverhead = 128;

}  // namespace

void WordBatch::AddText(std::string_view text, std::int32_t documentId) {
  std::size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && !IsLetter(text[at])) ++at;
    const std::size_t start = at;
    while (at < text.size() && IsLetter(text[at])) ++at;
    if (at > start) Add(text.substr(start, at - start), documentId);
  }
}

void WordBatch::Add(std::string_view word, std::int32_t documentId) {
  auto position = positions_.find(word);
  if (position == positions_.end()) {
    position = positions_.emplace(std::string(word), words_.size()).first;
    words_.push_back(Word{std::string(word), {}});
    memoryBytes_ += 2 * word.size() + kWordOverhead;
  }
  std::vector<std::int32_t>& ids = words_[position->second].ids;
  // The document's words come together: a repeat of the word in the same
  // document finds its id last.
  if (!ids.empty() && ids.back() == documentId) return;
  ids.push_back(documentId);
  memoryBytes_ += sizeof(std::int32_t);
}
