// The keyword search's ranking: how many search words each document
// matched, and the documents in rank order.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class MatchCounts {
 public:
  // One more match for every id of a found word's record.
  void Add(const std::vector<std::int32_t>& documentIds);
  // Highest count first; among equal counts the smaller id first.
  std::vector<std::uint32_t> Ranked() const;

 private:
  // Every id of every found word, counted when ranked: frequent words
  // bring tens of thousands of ids, and sorting one flat list is much
  // cheaper than a tree node per id.
  std::vector<std::uint32_t> ids_;
};

// The words of a search text: split at blanks only (tabs, punctuation and
// digits stay inside words), no empty words, A to Z lowered; a word given
// twice is listed twice.
std::vector<std::string> SearchWords(std::string_view text);
