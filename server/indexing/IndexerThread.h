// The server's only worker thread: takes the queued documents one at a
// time, reads each document file and records the words of its marked parts
// (title line, keywords block, text lines) with the document's id in the
// word dictionary.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "server/indexing/QueueEntry.h"
#include "server/indexing/QueueThread.h"

class Dictionary;

class IndexerThread : public QueueThread {
 public:
  IndexerThread() = default;
  // Stops the worker if the owner has not done so already.
  ~IndexerThread() override;

  // Before Launch: the dictionary to record into (not owned), and the
  // folder whose entry files are queued again.
  void Setup(Dictionary* dictionary, const std::string& dataFolder);

  // True when the document was read and its text lines recorded.
  bool doIndex(const QueueEntry& entry);
  // True when a title line was found and recorded.
  bool doIndexTitle(std::string_view text, std::int32_t documentId);
  // True when there were no keywords, or they were recorded.
  bool doIndexKeywords(std::string_view text, std::int32_t documentId);

 protected:
  void Start() override;

 private:
  // Records the oldest entry and removes it, or keeps it queued when the
  // store failed.
  void IndexOldest(const QueueEntry& entry);
  void KeepForRetry(const QueueEntry& entry);
  // The growing pause before the next attempt; false when the owner shut
  // down meanwhile (the thread is then stopped).
  bool WaitBeforeRetry(const QueueEntry& entry);
  void QueueStoredDocumentsAgain();
  // A store failure is logged once per failure period, not per attempt.
  void LogStoreFailure(const char* format, const char* exceptionText) __attribute__((format(printf, 2, 0)));

  Dictionary* dictionary_ = nullptr;
  std::string dataFolder_;
  bool storeFailed_ = false;  // set by any failed store of the current attempt
  int failedAttempts_ = 0;    // of the current failure period
};
