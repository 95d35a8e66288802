#include "server/stores/Dictionary.h"

#include <algorithm>
#include <thread>
#include <utility>

#include "platform/DurableFile.h"
#include "platform/Files.h"
#include "server/shell/ServerLog.h"

namespace {

// Words recorded under one hold of the lock: a few milliseconds at most,
// even for words with long records.
constexpr int kWordsPerSlice = 16;
// Records read under one hold of the lock while the file is walked, and
// the bytes after which a slice ends early (the records of frequent words
// are large).
constexpr int kRecordsPerSlice = 64;
constexpr std::size_t kBytesPerSlice = 1u << 20;

// A file is compacted when it is this many times the size that a fresh
// copy of its records would take, and at least this large: gdbm never
// reuses the space of a record that grew, so the file keeps growing while
// its records do.
constexpr double kGrowthBeforeCompaction = 1.5;
constexpr std::int64_t kSmallestCompacted = 4 << 20;

constexpr const char* kFreshSuffix = ".new";

std::int64_t FileSize(const std::string& path) {
  platform::FileStatus status;
  return platform::StatusOf(path, status) == 0 ? status.size : -1;
}

}  // namespace

Dictionary::Dictionary(const std::string& dataFolder, bool mayCreate, const IndexFile::Tuning& tuning) {
  file_->SetTuning(tuning);
  const std::string path = dataFolder + "/words.gdbm";
  // A compaction that a crash interrupted left its unfinished copy.
  platform::RemoveFile(path + kFreshSuffix);
  opened_ = file_->Open(path, mayCreate);
  if (!opened_) LogMessage(0, "Dictionary::Dictionary - open dictionary failed %s.", file_->errorText());
  if (file_->RecoveredAtOpen()) NoteRecovery(*file_->RecoveredAtOpen());
}

Dictionary::~Dictionary() {
  std::lock_guard<std::mutex> guard(lock_);
  file_->Close();
}

void Dictionary::parseString(const char* text, std::int32_t documentId) {
  if (text == nullptr) return;
  WordBatch batch;
  batch.AddText(text, documentId);
  Record(batch);
}

// The lock is given back after every few words recorded, so a search
// waits for one slice at most, however large the batch; each word's record
// is fetched and stored under one hold of the lock.
void Dictionary::Record(const WordBatch& batch) {
  const std::vector<WordBatch::Word>& words = batch.Words();
  for (std::size_t next = 0; next < words.size();) {
    YieldToLookups();
    std::lock_guard<std::mutex> guard(lock_);
    const std::size_t end = std::min(words.size(), next + kWordsPerSlice);
    for (; next < end; ++next) addWord(words[next]);
  }
}

void Dictionary::YieldToLookups() const {
  // A mutex lets the thread that just released it take it again first;
  // a lookup that waits is let in between two slices.
  while (lookupsWaiting_.load() > 0) std::this_thread::yield();
}

void Dictionary::addWord(const WordBatch::Word& word) {
  const IndexDatum key(word.word.data(), static_cast<int>(word.word.size()));
  WordEntry entry(word.word.data(), static_cast<int>(word.word.size()));
  std::int64_t storedBytes = 0;
  try {
    entry = WordEntry(key, file_->Fetch(key));
    storedBytes = key.GetSize() + static_cast<std::int64_t>(entry.Ids().size() * sizeof(std::int32_t));
  } catch (const NotFoundException&) {
    // A new word: the entry starts without ids.
  }
  bool appended = false;
  for (std::int32_t id : word.ids) appended = entry.AddDocument(id) || appended;
  if (!appended) return;
  const IndexDatum value = entry.Value();
  file_->Store(key, value);
  if (liveBytes_ >= 0) liveBytes_ += key.GetSize() + value.GetSize() - storedBytes;
}

std::unique_ptr<WordEntry> Dictionary::Find(const char* word, int length) {
  if (word == nullptr || length <= 0) return nullptr;
  const IndexDatum key(word, length);
  ++lookupsWaiting_;
  std::unique_lock<std::mutex> guard(lock_);
  --lookupsWaiting_;
  try {
    return std::make_unique<WordEntry>(key, file_->Fetch(key));
  } catch (const NotFoundException&) {
    return nullptr;
  }
}

void Dictionary::Sync() {
  std::lock_guard<std::mutex> guard(lock_);
  if (!file_->Sync()) throw StoreException{file_->errorText()};
}

Dictionary::Recovery Dictionary::RecoverIfNeeded() {
  std::lock_guard<std::mutex> guard(lock_);
  if (!file_->NeedsRecovery()) return Recovery::kNotNeeded;
  std::optional<RecoveryReport> report = file_->Recover();
  if (!report) return Recovery::kFailed;
  NoteRecovery(*report);
  liveBytes_ = -1;  // what the rebuilt file holds is measured again
  return Recovery::kMade;
}

void Dictionary::NoteRecovery(const RecoveryReport& report) {
  LogRecovery("Dictionary::RecoverIfNeeded()", file_->FileName(), report);
  recovered_ = true;
}

bool Dictionary::CompactionDue() {
  if (!opened_) return false;
  const std::int64_t size = FileSize(file_->FileName());
  if (size < kSmallestCompacted) return false;
  if (liveBytes_ < 0) MeasureLiveBytes();
  return static_cast<double>(size) > kGrowthBeforeCompaction * compactedOverhead_ * static_cast<double>(liveBytes_);
}

void Dictionary::MeasureLiveBytes() {
  std::int64_t bytes = 0;
  ForEachRecord([&bytes](const StoredRecord& record) { bytes += record.key.GetSize() + record.value.GetSize(); });
  liveBytes_ = bytes;
}

void Dictionary::ForEachRecord(const std::function<void(const StoredRecord&)>& visit) {
  std::optional<IndexDatum> key;
  bool started = false;
  std::vector<StoredRecord> slice;
  do {
    slice.clear();
    YieldToLookups();
    {
      std::lock_guard<std::mutex> guard(lock_);
      std::size_t bytes = 0;
      for (int read = 0; read < kRecordsPerSlice && bytes < kBytesPerSlice; ++read) {
        key = started ? file_->NextKey(*key) : file_->FirstKey();
        started = true;
        if (!key) break;
        try {
          slice.push_back(StoredRecord{*key, file_->Fetch(*key)});
          bytes += static_cast<std::size_t>(slice.back().value.GetSize());
        } catch (const NotFoundException&) {
          // Listed but not readable: nothing to keep.
        }
      }
    }
    for (const StoredRecord& record : slice) visit(record);
  } while (key);
}

bool Dictionary::Compact() {
  if (!opened_) return false;
  const std::string fresh = file_->FileName() + kFreshSuffix;
  std::int64_t liveBytes = 0;
  if (!CopyInto(fresh, liveBytes) || !SwapIn(fresh)) {
    platform::RemoveFile(fresh);
    return false;
  }
  liveBytes_ = liveBytes;
  const std::int64_t size = FileSize(file_->FileName());
  if (liveBytes > 0 && size > 0) compactedOverhead_ = static_cast<double>(size) / static_cast<double>(liveBytes);
  return true;
}

// The copy is complete and durable before it is renamed over the old
// file: a crash before the rename leaves the old file, one after it the
// new one.
bool Dictionary::CopyInto(const std::string& path, std::int64_t& liveBytes) {
  platform::RemoveFile(path);
  IndexFile copy;
  copy.SetTuning(file_->GetTuning());
  bool copied = copy.Open(path, true);
  try {
    if (copied) {
      ForEachRecord([&](const StoredRecord& record) {
        copy.Store(record.key, record.value);
        liveBytes += record.key.GetSize() + record.value.GetSize();
      });
    }
    copied = copied && copy.Sync();
  } catch (const StoreException&) {
    copied = false;
  }
  if (!copied) LogMessage(0, "Dictionary::Compact() - the compacted copy failed. %s", copy.errorText());
  copy.Close();
  return copied;
}

// The new file is opened (and checked) while searches still read the old
// one; the lock is held only to exchange the two.
bool Dictionary::SwapIn(const std::string& path) {
  const std::string name = file_->FileName();
  if (platform::Rename(path, name) != 0) {
    LogMessage(0, "Dictionary::Compact() - %s could not replace %s.", path.c_str(), name.c_str());
    return false;
  }
  // A rename is durable once its folder is.
  platform::SyncFolder(platform::FolderOf(name));
  auto reopened = std::make_unique<IndexFile>();
  reopened->SetTuning(file_->GetTuning());
  if (!reopened->Open(name, false)) {
    // The old file's handle still reads the old records, but is gone from
    // the folder: writes to it would be lost at the next start.
    LogMessage(0, "Dictionary::Compact() - the compacted file could not be opened. %s", reopened->errorText());
    std::lock_guard<std::mutex> guard(lock_);
    file_->Close();
    opened_ = false;
    return false;
  }
  std::lock_guard<std::mutex> guard(lock_);
  std::swap(file_, reopened);
  reopened->Close();
  return true;
}
