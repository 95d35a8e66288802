// The server's only worker thread: takes the queued documents in batches
// (all that wait, up to a memory cap), reads each document file and
// records the words of its marked parts (title line, keywords block, text
// lines) with the document's id in the word dictionary, every word's
// record once per batch. A document without marked text lines gets the
// words of its extracted text and of its submitted title instead. Between batches it compacts the dictionary's file
// when that has grown well beyond its records.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "server/indexing/QueueEntry.h"
#include "server/indexing/QueueThread.h"

class Dictionary;
class TextExtractor;
class WordBatch;

class IndexerThread : public QueueThread {
 public:
  IndexerThread() = default;
  // Stops the worker if the owner has not done so already.
  ~IndexerThread() override;

  // Before Launch: the dictionary to record into (not owned), and the
  // folder whose entry files are queued again.
  void Setup(Dictionary* dictionary, const std::string& dataFolder);
  // Before Launch: where the words of documents without marked text lines
  // come from (not owned). Without it those documents get only their
  // marked title and keywords.
  void SetExtractor(TextExtractor* extractor) { extractor_ = extractor; }

  // True when the document was read and its text lines recorded.
  bool doIndex(const QueueEntry& entry);
  // True when a title line was found and recorded.
  bool doIndexTitle(std::string_view text, std::int32_t documentId);
  // True when there were no keywords, or they were recorded.
  bool doIndexKeywords(std::string_view text, std::int32_t documentId);

 protected:
  void Start() override;

 private:
  // Records the oldest entries and removes them, or keeps them queued when
  // the store failed.
  void IndexOldest();
  bool BatchHasRoom(const WordBatch& words) const;
  // Records the batch and makes it durable; false (logged) when the store
  // failed.
  bool RecordDurably(const WordBatch& words);
  enum class Collected { kDone, kUnreadable, kLeftForNextStart };
  // Adds the words of the document's marked parts to the batch, or those
  // of its extracted text and submitted title when it has no marked text
  // lines. A document whose text would have to be extracted while the
  // owner is shutting down is left for the next start.
  Collected Collect(const QueueEntry& entry, WordBatch& words);
  // Extracted text and submitted title.
  void CollectUnmarked(const QueueEntry& entry, WordBatch& words);
  static void AddLowerCased(std::string text, std::int32_t documentId, WordBatch& words);
  static bool CollectTitle(std::string_view text, std::int32_t documentId, WordBatch& words);
  static bool CollectKeywords(std::string_view text, std::int32_t documentId, WordBatch& words);
  // Records a single part at once, for doIndexTitle and doIndexKeywords.
  bool RecordPart(const WordBatch& words, const char* failureFormat);
  void CompactWhenDue();
  void KeepForRetry(const QueueEntry& entry);
  // The growing pause before the next attempt; false when the owner shut
  // down meanwhile (the thread is then stopped).
  bool WaitBeforeRetry(const QueueEntry& entry);
  void QueueStoredDocumentsAgain();
  // A store failure is logged once per failure period, not per attempt.
  void LogStoreFailure(const char* format, const char* exceptionText) __attribute__((format(printf, 2, 0)));

  Dictionary* dictionary_ = nullptr;
  TextExtractor* extractor_ = nullptr;
  // Time spent extracting text for the batch being collected.
  std::chrono::steady_clock::duration extracting_{};
  std::string dataFolder_;
  bool storeFailed_ = false;  // set by any failed store of the current attempt
  int failedAttempts_ = 0;    // of the current failure period
};
