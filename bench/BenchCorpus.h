// A synthetic corpus for the word store's benchmarks: documents of 300
// words drawn from a 50,000-word vocabulary with a Zipf distribution (rank
// r is drawn with weight 1/r), the way words of natural text are spread.
// The same seed always gives the same texts.
#pragma once

#include <string>
#include <vector>

class BenchCorpus {
 public:
  static constexpr int kVocabularySize = 50000;
  static constexpr int kWordsPerDocument = 300;

  explicit BenchCorpus(int documentCount);

  // Lower-case words of 2 to 10 letters, twelve to a line.
  const std::vector<std::string>& Documents() const { return documents_; }
  // By rank; index 0 is the most frequent.
  const std::vector<std::string>& Vocabulary() const { return vocabulary_; }
  // By rank: true when the word occurs in some document.
  const std::vector<bool>& Used() const { return used_; }
  // The used words whose rank lies in [firstRank, lastRank].
  std::vector<std::string> UsedWords(int firstRank, int lastRank) const;

 private:
  std::vector<std::string> vocabulary_;
  std::vector<std::string> documents_;
  std::vector<bool> used_;
};
