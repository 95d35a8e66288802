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
  Dictionary* dictionary_ = nullptr;
};
