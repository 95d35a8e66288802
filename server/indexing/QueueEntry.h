// One document waiting to be indexed, or the stop entry that ends the
// indexer thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class QueueEntry {
 public:
  // A queue entry holds a path of at most this many characters (a buffer
  // of 260 with its terminator); longer document paths are refused where
  // they would enter the queue.
  static constexpr std::size_t kMaxPathLength = 259;
  static bool PathFits(const std::string& path) { return path.size() <= kMaxPathLength; }

  // A stop entry gets the id -1 and no path, whatever is passed.
  QueueEntry(const std::string& path, std::int32_t documentId, bool stop);

  const std::string& Path() const { return path_; }
  std::int32_t DocumentId() const { return documentId_; }
  bool IsStop() const { return stop_; }

 private:
  std::string path_;
  std::int32_t documentId_;
  bool stop_;
};
