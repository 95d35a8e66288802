/*
 * Tests WordBatch only through its public calls. Each case feeds texts with document ids and
 * compares the gathered words, in first-added order, with their id lists. One test checks word
 * splitting, repeats and letter case. One builds 20000 distinct words so that the lookup table
 * must grow. One checks that MemoryBytes rises only when a new word or a new id is recorded.
 */
#include "server/stores/WordBatch.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Ids = std::vector<std::int32_t>;
using Words = std::vector<std::pair<std::string, Ids>>;

// Flattens the batch into word/id pairs so that a whole result compares with one EXPECT_EQ and
// prints readably when it fails.
Words WordsOf(const WordBatch& batch) {
  Words words;
  for (const WordBatch::Word& word : batch.Words()) words.emplace_back(word.word, word.ids);
  return words;
}

TEST(WordBatchTest, GathersEachWordOnceWithItsIdsInTheOrderAdded) {
  struct Text {
    std::string text;
    std::int32_t id;
  };
  struct Case {
    std::vector<Text> texts;
    Words words;
  };
  // The second case holds only digits, punctuation and non-ASCII bytes, so no word comes out. In
  // the third, the digit in "de1f" splits the run into "de" and "f".
  const Case cases[] = {
      {{}, {}},
      {{{"", 1}, {"12 ,.\xE9\x7F", 1}}, {}},
      {{{"abc, de1f", 4}}, {{"abc", {4}}, {"de", {4}}, {"f", {4}}}},
      {{{"the cat the", 2}, {"cat sat", 3}}, {{"the", {2}}, {"cat", {2, 3}}, {"sat", {3}}}},
      // A document given in several texts (title, keywords, lines).
      {{{"title", 5}, {"line title", 5}, {"line", 6}}, {{"title", {5}}, {"line", {5, 6}}}},
      {{{"Word word", 1}}, {{"Word", {1}}, {"word", {1}}}},  // no case folding
  };
  for (const Case& c : cases) {
    WordBatch batch;
    for (const Text& text : c.texts) batch.AddText(text.text, text.id);
    EXPECT_EQ(WordsOf(batch), c.words);
    EXPECT_EQ(batch.empty(), c.words.empty());
  }
}

// Enough words to grow the lookup table several times over.
TEST(WordBatchTest, KeepsManyWordsApart) {
  std::vector<std::string> vocabulary;
  for (int i = 0; i < 20000; ++i) {
    std::string word;
    // Writes i in base 26 with the least significant letter first, so each i gives a different
    // word; for example, 26 gives 'a' (26 % 26) then 'b' (1 % 26), that is "ab". The word.empty()
    // test makes i = 0 produce "a" instead of nothing.
    for (int n = i; n > 0 || word.empty(); n /= 26) word += static_cast<char>('a' + n % 26);
    vocabulary.push_back(word);
  }
  WordBatch batch;
  for (std::int32_t id = 1; id <= 3; ++id) {
    // Document id takes every id-th word starting at index id - 1. Each text repeats its word, so
    // the second occurrence must not add the id again. Id 1 covers every word in order, so the
    // batch's order matches the vocabulary.
    for (std::size_t i = id - 1; i < vocabulary.size(); i += id) batch.AddText(vocabulary[i] + " " + vocabulary[i], id);
  }
  ASSERT_EQ(batch.Words().size(), vocabulary.size());
  for (std::size_t i = 0; i < vocabulary.size(); ++i) {
    const WordBatch::Word& word = batch.Words()[i];
    ASSERT_EQ(word.word, vocabulary[i]);
    Ids expected;
    for (std::int32_t id = 1; id <= 3; ++id) {
      // Recomputes which ids picked index i. For i = 5: id 1 always, id 2 since (5 - 1) % 2 == 0,
      // id 3 since (5 - 2) % 3 == 0, giving {1, 2, 3}.
      if (i >= static_cast<std::size_t>(id - 1) && (i - (id - 1)) % id == 0) expected.push_back(id);
    }
    ASSERT_EQ(word.ids, expected) << word.word;
  }
}

TEST(WordBatchTest, MemoryGrowsWithNewWordsAndIdsOnly) {
  WordBatch batch;
  EXPECT_EQ(batch.MemoryBytes(), 0u);
  batch.AddText("alpha beta", 1);
  const std::size_t twoWords = batch.MemoryBytes();
  EXPECT_GT(twoWords, 0u);
  // Words that already hold id 1 add neither a word nor an id, so the count stays equal. A new id
  // for "alpha" then raises it.
  batch.AddText("alpha alpha", 1);
  EXPECT_EQ(batch.MemoryBytes(), twoWords);
  batch.AddText("alpha", 2);
  EXPECT_GT(batch.MemoryBytes(), twoWords);
}

}  // namespace
