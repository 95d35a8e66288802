// The inverted index "words.gdbm" in the data folder: for every word, the
// ids of the documents that hold it. Shared by the indexer thread (writer)
// and the main thread (reader): every operation runs under the lock.
#pragma once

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
  // recovers it when damaged (with verify, every bucket is checked: after
  // a crash). A failure is logged and leaves opened() false.
  Dictionary(const std::string& dataFolder, bool mayCreate, bool verify = false);
  virtual ~Dictionary();
  Dictionary(const Dictionary&) = delete;
  Dictionary& operator=(const Dictionary&) = delete;

  bool opened() const { return opened_; }

  // Records the id for every word (maximal run of ASCII letters) of the
  // text. Passes StoreException on; words before the failure stay recorded.
  void parseString(const char* text, std::int32_t documentId);
  // The record of the word, or none when it is not in the file.
  std::unique_ptr<WordEntry> Find(const char* word, int length);

  // Makes every recorded word durable; false (logged) when that failed.
  bool Sync();
  // After a failed write: recovers the file when gdbm marked it damaged
  // (logged). False while it stays unusable (a full disk).
  bool RecoverIfNeeded();
  // True while a failed write left the file damaged.
  bool NeedsRecovery();
  // True once a recovery could not read every record back: documents
  // recorded before may have lost words and must be recorded again.
  bool LostRecords() const { return lostRecords_; }

 private:
  // Adds the id to the word's record, writing it only when the id is new.
  void addWord(std::string_view word, std::int32_t documentId);
  void NoteRecovery(const RecoveryReport& report);

  IndexFile file_;
  std::mutex lock_;
  bool opened_ = false;
  bool lostRecords_ = false;
};
