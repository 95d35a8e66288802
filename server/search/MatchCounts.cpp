#include "server/search/MatchCounts.h"

#include <algorithm>

#include "server/search/PageText.h"

void MatchCounts::Add(const std::vector<std::int32_t>& documentIds) {
  for (std::int32_t id : documentIds) ++counts_[static_cast<std::uint32_t>(id)];
}

std::vector<std::uint32_t> MatchCounts::Ranked() const {
  std::vector<std::pair<std::uint32_t, std::int32_t>> entries(counts_.begin(), counts_.end());
  // The map is ordered by id, so a stable sort by count keeps smaller ids first.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const auto& left, const auto& right) { return left.second > right.second; });
  std::vector<std::uint32_t> ranked;
  ranked.reserve(entries.size());
  for (const auto& entry : entries) ranked.push_back(entry.first);
  return ranked;
}

std::vector<std::string> SearchWords(std::string_view text) {
  std::vector<std::string> words;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = std::min(text.find(' ', at), text.size());
    if (end > at) words.push_back(LowerAscii(text.substr(at, end - at)));
    at = end + 1;
  }
  return words;
}
