// The inverted index "words.gdbm" in the data folder: for every word, the
// ids of the documents that hold it. Shared by the indexer thread (the one
// writer) and the main thread (reader): every operation runs under the
// lock, held for a few records at a time.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "server/stores/IndexFile.h"
#include "server/stores/WordBatch.h"
#include "server/stores/WordEntry.h"

class Dictionary {
 public:
  // gdbm's settings for the word store, chosen by measurement (20,000
  // documents recorded in one batch: 11.5 s with 512-byte blocks, 100
  // cached buckets and memory mapping; 4.2 s with 4096-byte blocks; 3.9 s
  // with the cache left to gdbm; 2.8 s without the mapping, which gdbm
  // otherwise remaps at every growth of the file). Lookups measured the
  // same with all of them.
  static constexpr IndexFile::Tuning kTuning{4096, 0, false};

  // Opens dataFolder + "/words.gdbm", creating it only when mayCreate, and
  // recovers it when damaged (logged). A failure is logged and leaves
  // opened() false.
  Dictionary(const std::string& dataFolder, bool mayCreate, const IndexFile::Tuning& tuning = kTuning);
  virtual ~Dictionary();
  Dictionary(const Dictionary&) = delete;
  Dictionary& operator=(const Dictionary&) = delete;

  bool opened() const { return opened_; }

  // Records the id for every word (maximal run of ASCII letters) of the
  // text. Passes StoreException on; words before the failure stay recorded.
  void parseString(const char* text, std::int32_t documentId);
  // Records every word of the batch: each record is fetched once, gets the
  // batch's new ids in order and is written once, so a search sees a word
  // either before or after the whole batch. The lock is taken for a few
  // words at a time. Passes StoreException on; words before the failure
  // stay recorded.
  void Record(const WordBatch& batch);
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

  // True when the file has grown well beyond its live records. The first
  // call after opening reads every record once to learn their size.
  // For the writer's thread only.
  bool CompactionDue();
  // Rewrites the live records into a fresh file and puts it in place of
  // the old one; searches keep reading the old file meanwhile. A failure
  // (logged) or a crash leaves the old file in use. For the writer's
  // thread only, between writes.
  bool Compact();

 private:
  struct StoredRecord {
    IndexDatum key;
    IndexDatum value;
  };
  // Adds the ids to the word's record, writing it only when one is new.
  void addWord(const WordBatch::Word& word);
  // Lets a waiting lookup in before the writer takes the lock again.
  void YieldToLookups() const;
  // Calls visit with every record, a slice at a time: the records are read
  // under the lock, visited outside it.
  void ForEachRecord(const std::function<void(const StoredRecord&)>& visit);
  void MeasureLiveBytes();
  // Copies every record into the file at path; false (logged) on failure.
  bool CopyInto(const std::string& path, std::int64_t& liveBytes);
  bool SwapIn(const std::string& path);
  void NoteRecovery(const RecoveryReport& report);

  std::unique_ptr<IndexFile> file_ = std::make_unique<IndexFile>();
  std::mutex lock_;
  std::atomic<int> lookupsWaiting_{0};
  bool opened_ = false;
  std::atomic<bool> recovered_{false};
  // Keys and values the file holds, kept up to date by every write; -1
  // until first measured.
  std::int64_t liveBytes_ = -1;
  // What a freshly compacted file measured against its live bytes; before
  // the first compaction, what small records (words of few documents)
  // take with gdbm.
  double compactedOverhead_ = 3.0;
};
