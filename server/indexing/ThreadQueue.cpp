#include "server/indexing/ThreadQueue.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

#include "server/shell/ServerLog.h"

namespace {

constexpr const char* kEntryExtension = ".q";

bool EndsWith(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// A positive decimal document id made of digits only, or none.
std::optional<std::int32_t> ParseDocumentId(std::string_view text) {
  if (text.empty() || text.size() > 10) return std::nullopt;
  std::int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value < 1 || value > INT32_MAX) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

}  // namespace

void ThreadQueue::Init(const std::string& folder) {
  std::lock_guard<std::mutex> guard(lock_);
  folder_ = folder;
  extension_ = kEntryExtension;

  std::error_code error;
  std::filesystem::directory_iterator listing(folder_, error);
  if (error) return;  // no folder, no entry files
  for (const auto& item : listing) {
    std::string name = item.path().filename().string();
    if (EndsWith(name, extension_)) ReloadEntryFile(folder_ + "/" + name);
  }
}

// Queues the document an entry file names. Empty files and files that do
// not hold "<path>,<id>" for their own id are skipped and left in place: a
// file cut short by a crash while it was written must not queue a wrong id,
// and Pop must be able to delete the very file it came from. The id follows
// the last comma, so a data folder with a comma in its name still works.
void ThreadQueue::ReloadEntryFile(const std::string& name) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(name, error) || std::filesystem::file_size(name, error) == 0) return;
  std::optional<std::string> content = ReadWholeFile(name);
  if (!content) return;

  std::string_view text(content->c_str());  // read as a terminated text
  std::size_t comma = text.rfind(',');
  if (comma == std::string_view::npos || comma == 0 || comma > QueueEntry::kMaxPathLength) {
    LogMessage(1, "ThreadQueue::Init() - entry file %s is not a queue entry, skipped.", name.c_str());
    return;
  }
  std::optional<std::int32_t> id = ParseDocumentId(text.substr(comma + 1));
  if (!id || EntryFileName(std::to_string(*id)) != name) {
    LogMessage(1, "ThreadQueue::Init() - entry file %s is not a queue entry, skipped.", name.c_str());
    return;
  }
  entries_.emplace_back(std::string(text.substr(0, comma)), *id, false);
}

void ThreadQueue::Add(const QueueEntry& entry) {
  std::lock_guard<std::mutex> guard(lock_);
  if (!entry.IsStop()) WriteEntry(entry);
  entries_.push_back(entry);
}

bool ThreadQueue::IsEmpty() {
  std::lock_guard<std::mutex> guard(lock_);
  return entries_.empty();
}

const QueueEntry& ThreadQueue::Front() {
  std::lock_guard<std::mutex> guard(lock_);
  return entries_.front();
}

void ThreadQueue::Pop() {
  std::lock_guard<std::mutex> guard(lock_);
  if (entries_.empty()) return;
  if (!entries_.front().IsStop()) DeleteFile(entries_.front());
  entries_.pop_front();
}

std::string ThreadQueue::EntryFileName(const std::string& idText) const {
  return folder_ + "/" + idText + extension_;
}

void ThreadQueue::WriteEntry(const QueueEntry& entry) {
  const std::string idText = std::to_string(entry.DocumentId());
  const std::string name = EntryFileName(idText);
  std::FILE* file = std::fopen(name.c_str(), "wb");
  if (file == nullptr) {
    LogMessage(1, "Error creating persistent queue entry %s.", name.c_str());
    return;
  }
  const std::string content = entry.Path() + "," + idText;
  if (std::fwrite(content.data(), content.size(), 1, file) == 1) {
    if (std::fclose(file) != 0) LogMessage(1, "Error closing file after sizing %s.", name.c_str());
    return;
  }
  LogMessage(0, "Error writing indexer queue for document ID %s. Perhaps out of disk space?", idText.c_str());
  if (std::fclose(file) != 0) LogMessage(1, "Error closing file after read %s.", name.c_str());
}

void ThreadQueue::DeleteFile(const QueueEntry& entry) {
  const std::string name = EntryFileName(std::to_string(entry.DocumentId()));
  if (std::remove(name.c_str()) != 0) {
    LogMessage(0, "ThreadQueue::DeleteFile() - deletion of persistent queue entry %s failed.", name.c_str());
  }
}
