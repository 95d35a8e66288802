// The inverted index "words.gdbm" in the data folder: for every word, the
// ids of the documents that hold it. Shared by the indexer thread (writer)
// and the main thread (reader): every operation runs under the lock.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "server/stores/IndexFile.h"
#include "server/stores/WordEntry.h"

class Dictionary {
 public:
  // Opens dataFolder + "/words.gdbm", creating it only when mayCreate, and
  // recovers it when damaged (logged). A failure is logged and leaves
  // opened() false.
  Dictionary(const std::string& dataFolder, bool mayCreate);
  virtual ~Dictionary();
  Dictionary(const Dictionary&) = delete;
  Dictionary& operator=(const Dictionary&) = delete;

  bool opened() const { return opened_; }

  // Records the id for every word (maximal run of ASCII letters) of the
  // text, taking the lock for a few words at a time. Passes StoreException
  // on; words before the failure stay recorded.
  void parseString(const char* text, std::int32_t documentId);
  // The record of the word, or none when it is not in the file.
  std::unique_ptr<WordEntry> Find(const char* word, int length);

  // Makes every recorded word durable; throws StoreException when that
  // failed.
  void Sync();
  enum class Recovery { kNotNeeded, kMade, kFailed };
  // After a failed write: recovers the file when gdbm marked it damaged
  // (logged). kFailed while it stays unusable (a full disk).
  Recovery RecoverIfNeeded();
  // True once the file was rebuilt, at open or later. gdbm's report of
  // what it could not read back is not complete (a damaged block can also
  // leave records with wrong bytes), so every stored document must then be
  // recorded again.
  bool Recovered() const { return recovered_; }

 private:
  // Adds the id to the word's record, writing it only when the id is new.
  void addWord(std::string_view word, std::int32_t documentId);
  void NoteRecovery(const RecoveryReport& report);

  IndexFile file_;
  std::mutex lock_;
  std::atomic<int> lookupsWaiting_{0};
  bool opened_ = false;
  std::atomic<bool> recovered_{false};
};
