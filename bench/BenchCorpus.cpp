/*
 * Builds the benchmark corpus from one fixed-seed generator, so every run yields the same texts.
 * First it draws distinct random words for the vocabulary. Then it draws each document's words by
 * rank with weight 1/(rank + 1), marking every drawn rank in used_. UsedWords filters a rank range
 * through that mark, so benchmarks query only words that occur.
 */
#include "bench/BenchCorpus.h"

#include <random>
#include <set>

namespace {

std::vector<std::string> MakeVocabulary(std::mt19937& random) {
  std::uniform_int_distribution<int> length(2, 10);
  std::uniform_int_distribution<int> letter('a', 'z');
  std::set<std::string> seen;
  std::vector<std::string> words;
  while (static_cast<int>(words.size()) < BenchCorpus::kVocabularySize) {
    std::string word(static_cast<std::size_t>(length(random)), ' ');
    for (char& c : word) c = static_cast<char>(letter(random));
    // The set rejects repeats, so the loop runs until 50,000 distinct words exist and each rank
    // names exactly one word.
    if (seen.insert(word).second) words.push_back(word);
  }
  return words;
}

}  // namespace

BenchCorpus::BenchCorpus(int documentCount) {
  std::mt19937 random(20240601);
  vocabulary_ = MakeVocabulary(random);
  used_.assign(kVocabularySize, false);
  std::vector<double> weights(kVocabularySize);
  for (int rank = 0; rank < kVocabularySize; ++rank) weights[rank] = 1.0 / (rank + 1);
  std::discrete_distribution<int> zipf(weights.begin(), weights.end());
  documents_.reserve(static_cast<std::size_t>(documentCount));
  for (int d = 0; d < documentCount; ++d) {
    std::string text;
    for (int w = 0; w < kWordsPerDocument; ++w) {
      const int rank = zipf(random);
      used_[rank] = true;
      text += vocabulary_[rank];
      // A period and line end follow word w = 11, 23, 35 and so on, giving twelve words per line
      // and 25 lines in a 300-word document.
      text += w % 12 == 11 ? ".\n" : " ";
    }
    documents_.push_back(std::move(text));
  }
}

std::vector<std::string> BenchCorpus::UsedWords(int firstRank, int lastRank) const {
  std::vector<std::string> words;
  // The vocabulary size clips lastRank; when firstRank > lastRank the result is empty.
  for (int rank = firstRank; rank <= lastRank && rank < kVocabularySize; ++rank) {
    if (used_[rank]) words.push_back(vocabulary_[rank]);
  }
  return words;
}
