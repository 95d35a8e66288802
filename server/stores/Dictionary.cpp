#include "server/stores/Dictionary.h"

#include <thread>
#include <unordered_set>

#include "server/shell/ServerLog.h"

namespace {

// Words recorded under one hold of the lock: a few milliseconds at most,
// even for words with long records.
constexpr int kWordsPerSlice = 16;

// Only the 52 ASCII letters make words; every other byte separates them.
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

Dictionary::Dictionary(const std::string& dataFolder, bool mayCreate) {
  opened_ = file_.Open(dataFolder + "/words.gdbm", mayCreate);
  if (!opened_) LogMessage(0, "Dictionary::Dictionary - open dictionary failed %s.", file_.errorText());
  if (file_.RecoveredAtOpen()) NoteRecovery(*file_.RecoveredAtOpen());
}

Dictionary::~Dictionary() {
  std::lock_guard<std::mutex> guard(lock_);
  file_.Close();
}

// The lock is given back after every few words recorded, so a search
// waits for one slice at most, however long the run; each word's record is
// fetched and stored under one hold of the lock.
void Dictionary::parseString(const char* text, std::int32_t documentId) {
  if (text == nullptr) return;
  // A word repeated in the run needs neither a second fetch nor a write.
  std::unordered_set<std::string_view> handled;
  const char* position = text;
  while (true) {
    // A mutex lets the thread that just released it take it again first;
    // a lookup that waits is let in between two slices.
    while (lookupsWaiting_.load() > 0) std::this_thread::yield();
    std::lock_guard<std::mutex> guard(lock_);
    for (int recorded = 0; recorded < kWordsPerSlice;) {
      while (*position != '\0' && !IsLetter(*position)) ++position;
      if (*position == '\0') return;
      const char* start = position;
      while (IsLetter(*position)) ++position;
      const std::string_view word(start, static_cast<std::size_t>(position - start));
      if (!handled.insert(word).second) continue;
      addWord(word, documentId);
      ++recorded;
    }
  }
}

void Dictionary::addWord(std::string_view word, std::int32_t documentId) {
  const IndexDatum key(word.data(), static_cast<int>(word.size()));
  WordEntry entry(word.data(), static_cast<int>(word.size()));
  try {
    entry = WordEntry(key, file_.Fetch(key));
  } catch (const NotFoundException&) {
    // A new word: the entry starts without ids.
  }
  if (entry.AddDocument(documentId)) file_.Store(entry.Key(), entry.Value());
}

std::unique_ptr<WordEntry> Dictionary::Find(const char* word, int length) {
  if (word == nullptr || length <= 0) return nullptr;
  const IndexDatum key(word, length);
  ++lookupsWaiting_;
  std::unique_lock<std::mutex> guard(lock_);
  --lookupsWaiting_;
  try {
    return std::make_unique<WordEntry>(key, file_.Fetch(key));
  } catch (const NotFoundException&) {
    return nullptr;
  }
}

void Dictionary::Sync() {
  std::lock_guard<std::mutex> guard(lock_);
  if (!file_.Sync()) throw StoreException{file_.errorText()};
}

Dictionary::Recovery Dictionary::RecoverIfNeeded() {
  std::lock_guard<std::mutex> guard(lock_);
  if (!file_.NeedsRecovery()) return Recovery::kNotNeeded;
  std::optional<RecoveryReport> report = file_.Recover();
  if (!report) return Recovery::kFailed;
  NoteRecovery(*report);
  return Recovery::kMade;
}

void Dictionary::NoteRecovery(const RecoveryReport& report) {
  LogRecovery("Dictionary::RecoverIfNeeded()", file_.FileName(), report);
  recovered_ = true;
}
