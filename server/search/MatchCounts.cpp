/*
 * Ranks documents for the keyword search by pooling every id of every found word into one list and
 * counting the matches only when asked, and splits search texts into lowered words.
 */
#include "server/search/MatchCounts.h"

#include <algorithm>

#include "platform/AsciiText.h"

void MatchCounts::Add(const std::vector<std::int32_t>& documentIds) {
  // The int32 ids become uint32 as they are inserted, so -1 ranks as 0xFFFFFFFF.
  ids_.insert(ids_.end(), documentIds.begin(), documentIds.end());
}

std::vector<std::uint32_t> MatchCounts::Ranked() const {
  // Sorting turns equal ids into runs whose lengths are the match counts.
  std::vector<std::uint32_t> ids = ids_;
  std::sort(ids.begin(), ids.end());
  // The ids of each count go into their own list, in id order, and the
  // lists are joined from the highest count down.
  std::vector<std::vector<std::uint32_t>> byCount(1);
  for (std::size_t at = 0; at < ids.size();) {
    std::size_t end = at;
    while (end < ids.size() && ids[end] == ids[at]) ++end;
    const std::size_t count = end - at;
    if (count >= byCount.size()) byCount.resize(count + 1);
    byCount[count].push_back(ids[at]);
    at = end;
  }
  std::vector<std::uint32_t> ranked;
  ranked.reserve(ids.size());
  // Walking from the highest count down gives 3 then 7; within each list the ids are already
  // ascending from the sort.
  for (auto list = byCount.rbegin(); list != byCount.rend(); ++list) ranked.insert(ranked.end(), list->begin(), list->end());
  return ranked;
}

std::vector<std::string> SearchWords(std::string_view text) {
  std::vector<std::string> words;
  std::size_t at = 0;
  while (at < text.size()) {
    // find returns npos past the last blank; min clamps it so the last word ends at the text's
    // end.
    const std::size_t end = std::min(text.find(' ', at), text.size());
    // end equal to at is the empty piece between adjacent blanks or at a leading blank, and is
    // skipped.
    if (end > at) words.push_back(platform::LowerCase(text.substr(at, end - at)));
    // After the last word at goes past the size, ending the loop.
    at = end + 1;
  }
  return words;
}
