// The documents waiting to be indexed, oldest first. Every queued document
// also has an entry file "<id>.q" in the data folder from the moment it is
// queued until the indexer has finished with it, so documents that were
// not indexed when the server stopped (normally or not) are queued again at
// the next start.
//
// One producer (the main thread: Add) and one consumer (the indexer thread:
// Front, Pop). Every operation takes the queue's lock; entry files are
// written and deleted under it. The log's lock may be taken inside it.
#pragma once

#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "server/indexing/QueueEntry.h"

class ThreadQueue {
 public:
  ThreadQueue() = default;
  ThreadQueue(const ThreadQueue&) = delete;
  ThreadQueue& operator=(const ThreadQueue&) = delete;
  // Discards the entries still queued; their entry files stay on disk.
  ~ThreadQueue() = default;

  // Keeps the folder and queues the documents of the entry files found in
  // it, in id order, so that the ids of every word stay ascending. Runs
  // once, before the consumer starts.
  void Init(const std::string& folder);
  // Writes the entry's file (unless it is a stop entry) and appends a copy,
  // whether or not the file could be written.
  void Add(const QueueEntry& entry);
  // Add in two steps, for intake: the entry file first, complete on the
  // disk before the document is published (false, logged, when it could
  // not be written), then the entry in memory.
  bool Persist(const QueueEntry& entry);
  void Append(const QueueEntry& entry);
  // Deletes the entry file of a document that was not published after all.
  void Forget(const QueueEntry& entry);
  // True when the newest entry is a stop entry: the owner is shutting down.
  bool StopQueued();
  bool IsEmpty();
  // The oldest entry, which stays queued until Pop. Only for a queue that
  // is not empty. The reference stays valid while the producer appends.
  const QueueEntry& Front();
  // Copies of the oldest entries, at most count of them, up to the first
  // stop entry (not included).
  std::vector<QueueEntry> Oldest(std::size_t count);
  // Deletes the oldest entry's file (unless it is a stop entry) and
  // removes the entry.
  void Pop();

  // folder + "/" + idText + ".q"
  std::string EntryFileName(const std::string& idText) const;

 private:
  void ReloadEntryFile(const std::string& name);
  bool WriteEntry(const QueueEntry& entry);
  void DeleteFile(const QueueEntry& entry);

  // A deque never moves its elements when appending at the end.
  std::deque<QueueEntry> entries_;
  std::mutex lock_;
  std::string folder_;
  std::string extension_;
};
