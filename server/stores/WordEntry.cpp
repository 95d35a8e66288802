/*
 * Converts a dictionary record between its stored form and a word with an id list. The stored form
 * is the word's bytes as key and the ids as four-byte little-endian values. Ids are appended
 * without duplicates, and ascending_ records whether the ids are still strictly increasing so that
 * an append can skip the search.
 */
#include "server/stores/WordEntry.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "platform/LittleEndian.h"

namespace {

constexpr int kIdSize = 4;

std::string BytesOf(const IndexDatum& datum) {
  // A datum with no bytes yields an empty word rather than being read from null.
  if (datum.GetVal() == nullptr) return {};
  return std::string(datum.GetVal(), static_cast<std::size_t>(datum.GetSize()));
}

}  // namespace

WordEntry::WordEntry(const char* word, int length)
    : word_(word != nullptr && length > 0 ? std::string(word, static_cast<std::size_t>(length)) : std::string()) {}

WordEntry::WordEntry(const IndexDatum& key, const IndexDatum& value) : word_(BytesOf(key)) {
  // Integer division drops trailing bytes that do not make a whole id: a 10-byte value gives 2
  // ids.
  const int count = value.GetSize() / kIdSize;
  // One spare slot: the entry is usually fetched to have an id appended.
  ids_.reserve(static_cast<std::size_t>(count) + 1);
  for (int i = 0; i < count; ++i) {
    const std::int32_t id = GetLittleEndian32(value.GetVal() + i * kIdSize);
    // Any id not greater than the one before it, a duplicate included, clears ascending_ for the
    // life of the entry.
    if (!ids_.empty() && id <= ids_.back()) ascending_ = false;
    ids_.push_back(id);
  }
}

IndexDatum WordEntry::Key() const { return IndexDatum(word_.data(), static_cast<int>(word_.size())); }

IndexDatum WordEntry::Value() const {
  std::vector<char> bytes(ids_.size() * kIdSize);
  for (std::size_t i = 0; i < ids_.size(); ++i) PutLittleEndian32(ids_[i], bytes.data() + i * kIdSize);
  return IndexDatum(std::move(bytes));
}

bool WordEntry::AddDocument(std::int32_t id) {
  // Comparing with the last id first answers a repeat of the most recent id without any search.
  if (!ids_.empty() && id == ids_.back()) return false;
  const bool beyondLast = ids_.empty() || id > ids_.back();
  // Ascending ids cannot hold one larger than the last: no search needed.
  const bool mayBePresent = !(ascending_ && beyondLast);
  if (mayBePresent && std::find(ids_.begin(), ids_.end(), id) != ids_.end()) return false;
  // An id below the last breaks the order, so every later append searches the whole list.
  if (!beyondLast) ascending_ = false;
  ids_.push_back(id);
  return true;
}
