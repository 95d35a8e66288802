/*
 * Keeps the indexer queue in memory and mirrors each document entry in an entry file in folder_,
 * named from its document id, so that a restart can recover it. Init lists those files and reloads
 * them in id order. Add writes the file and queues the entry, while Persist, Append and Forget
 * split that into steps for intake. Pop deletes the file as it drops the front entry. Every member
 * takes lock_, so the owner and the worker can share the queue.
 */
#include "server/indexing/ThreadQueue.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

#include "server/indexing/EntryFile.h"
#include "server/shell/ServerLog.h"

namespace {

bool EndsWith(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// EFBIG is the error a lowered file size limit gives.
bool IsDiskFull(int error) { return error == ENOSPC || error == EDQUOT || error == EFBIG || error == EIO; }

}  // namespace

void ThreadQueue::Init(const std::string& folder) {
  std::lock_guard<std::mutex> guard(lock_);
  folder_ = folder;
  extension_ = EntryFile::kExtension;

  std::error_code error;
  std::filesystem::directory_iterator listing(folder_, error);
  // A folder that cannot be listed gives an empty queue.
  if (error) return;  // no folder, no entry files
  for (const auto& item : listing) {
    std::string name = item.path().filename().string();
    if (EndsWith(name, extension_)) ReloadEntryFile(folder_ + "/" + name);
  }
  // Directory listing order is not fixed, so entries are sorted by id; stable_sort keeps listing
  // order among equal ids.
  std::stable_sort(entries_.begin(), entries_.end(),
                   [](const QueueEntry& left, const QueueEntry& right) { return left.DocumentId() < right.DocumentId(); });
}

// Empty files and files that are not queue entries are skipped and left in
// place (the start-up recovery re-creates those of stored documents).
void ThreadQueue::ReloadEntryFile(const std::string& name) {
  std::error_code error;
  // The error_code forms report a file that vanished or cannot be read instead of throwing.
  if (!std::filesystem::is_regular_file(name, error) || std::filesystem::file_size(name, error) == 0) return;
  std::optional<QueueEntry> entry = EntryFile::Read(name);
  if (!entry) {
    LogMessage(1, "ThreadQueue::Init() - entry file %s is not a queue entry, skipped.", name.c_str());
    return;
  }
  entries_.push_back(*entry);
}

void ThreadQueue::Add(const QueueEntry& entry) {
  std::lock_guard<std::mutex> guard(lock_);
  // Stop entries get no file, so a restart never reloads a stop. The entry is queued in memory
  // even when the file write fails.
  if (!entry.IsStop()) WriteEntry(entry);
  entries_.push_back(entry);
}

// Writes the file only; Append then queues the entry in memory, and Forget deletes the file if
// intake stops between the two steps.
bool ThreadQueue::Persist(const QueueEntry& entry) {
  std::lock_guard<std::mutex> guard(lock_);
  return WriteEntry(entry);
}

void ThreadQueue::Append(const QueueEntry& entry) {
  std::lock_guard<std::mutex> guard(lock_);
  entries_.push_back(entry);
}

void ThreadQueue::Forget(const QueueEntry& entry) {
  std::lock_guard<std::mutex> guard(lock_);
  DeleteFile(entry);
}

bool ThreadQueue::StopQueued() {
  std::lock_guard<std::mutex> guard(lock_);
  // Only the last entry is checked.
  return !entries_.empty() && entries_.back().IsStop();
}

bool ThreadQueue::IsEmpty() {
  std::lock_guard<std::mutex> guard(lock_);
  return entries_.empty();
}

// The queue must not be empty.
const QueueEntry& ThreadQueue::Front() {
  std::lock_guard<std::mutex> guard(lock_);
  return entries_.front();
}

// Copies up to count entries from the front, and stops at the first stop entry so a batch never
// reaches past a stop. A count of 0 gives an empty list.
std::vector<QueueEntry> ThreadQueue::Oldest(std::size_t count) {
  std::lock_guard<std::mutex> guard(lock_);
  std::vector<QueueEntry> oldest;
  for (const QueueEntry& entry : entries_) {
    if (oldest.size() == count || entry.IsStop()) break;
    oldest.push_back(entry);
  }
  return oldest;
}

void ThreadQueue::Pop() {
  std::lock_guard<std::mutex> guard(lock_);
  if (entries_.empty()) return;
  // Stop entries have no file to delete.
  if (!entries_.front().IsStop()) DeleteFile(entries_.front());
  entries_.pop_front();
}

std::string ThreadQueue::EntryFileName(const std::string& idText) const { return EntryFile::Name(folder_, idText); }

// The file is complete on the disk, or not there at all: a crash while it
// is written cannot leave a half entry.
bool ThreadQueue::WriteEntry(const QueueEntry& entry) {
  const std::string idText = std::to_string(entry.DocumentId());
  // The file name depends on the id alone, so two entries with the same id share one file.
  const std::string name = EntryFileName(idText);
  const int error = EntryFile::Write(name, EntryFile::Content(entry.Path(), entry.DocumentId()));
  if (error == 0) return true;
  if (IsDiskFull(error)) {
    LogMessage(0, "Error writing indexer queue for document ID %s. Perhaps out of disk space?", idText.c_str());
  } else {
    LogMessage(1, "Error creating persistent queue entry %s.", name.c_str());
  }
  return false;
}

void ThreadQueue::DeleteFile(const QueueEntry& entry) {
  const std::string name = EntryFileName(std::to_string(entry.DocumentId()));
  // A failed delete is logged, but the entry is still popped.
  if (std::remove(name.c_str()) != 0) {
    LogMessage(0, "ThreadQueue::DeleteFile() - deletion of persistent queue entry %s failed.", name.c_str());
  }
}
