#include "server/stores/WordBatch.h"

#include <functional>

namespace {

// Only the 52 ASCII letters make words; every other byte separates them.
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// A word's share of the memory beside its letters and ids: its entry in
// words_ and lastIds_, and two slots of the table (kept at most half full).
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
  const std::size_t hash = std::hash<std::string_view>{}(word);
  if (2 * (words_.size() + 1) > slots_.size()) Grow();
  const std::size_t slot = SlotOf(word, hash);
  if (slots_[slot].index == kEmpty) {
    slots_[slot] = Slot{hash, static_cast<std::uint32_t>(words_.size())};
    words_.push_back(Word{std::string(word), {}});
    lastIds_.push_back(0);
    memoryBytes_ += word.size() + kWordOverhead;
  }
  const std::uint32_t index = slots_[slot].index;
  // The document's words come together: a repeat of the word in the same
  // document finds its id last.
  if (!words_[index].ids.empty() && lastIds_[index] == documentId) return;
  words_[index].ids.push_back(documentId);
  lastIds_[index] = documentId;
  memoryBytes_ += sizeof(std::int32_t);
}

// The word's slot, or the empty slot where it belongs.
std::size_t WordBatch::SlotOf(std::string_view word, std::size_t hash) const {
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
    const Slot& probe = slots_[slot];
    if (probe.index == kEmpty) return slot;
    if (probe.hash == hash && words_[probe.index].word == word) return slot;
  }
}

// Doubles the table, keeping it at most half full so that probes stay short.
void WordBatch::Grow() {
  std::vector<Slot> old = std::move(slots_);
  slots_.assign(old.empty() ? 1024 : 2 * old.size(), Slot{});
  const std::size_t mask = slots_.size() - 1;
  for (const Slot& moved : old) {
    if (moved.index == kEmpty) continue;
    std::size_t slot = moved.hash & mask;
    while (slots_[slot].index != kEmpty) slot = (slot + 1) & mask;
    slots_[slot] = moved;
  }
}
