#include "server/indexing/IndexerThread.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>
#include <vector>

#include "platform/AsciiText.h"
#include "platform/Files.h"
#include "server/indexing/DocumentFiles.h"
#include "server/indexing/EntryFile.h"
#include "server/indexing/MarkedText.h"
#include "server/indexing/TextExtractor.h"
#include "server/shell/ServerLog.h"
#include "server/stores/Dictionary.h"
#include "server/stores/StoreException.h"
#include "server/stores/WordBatch.h"

namespace {
// Every pass of the loop ends with this pause, also after a document.
constexpr std::chrono::milliseconds kPassPause(50);
// After a failed store the pause doubles from the first to the last.
constexpr std::chrono::milliseconds kFirstRetryPause(500);
constexpr std::chrono::milliseconds kLastRetryPause(15000);
// A batch ends once its words take this much memory (some 50,000
// documents of 300 words), or at this many documents.
constexpr std::size_t kBatchMemory = 64u << 20;
constexpr std::size_t kMostDocumentsPerBatch = 50000;
// ... or once extracting the text of unmarked documents took this long.
constexpr std::chrono::seconds kMostExtractingPerBatch(2);
}  // namespace

IndexerThread::~IndexerThread() { Shutdown(); }

void IndexerThread::Setup(Dictionary* dictionary, const std::string& dataFolder) {
  dictionary_ = dictionary;
  dataFolder_ = dataFolder;
  Queue().Init(dataFolder);
}

// An entry leaves the queue (and its entry file the disk) only after its
// document's words are durable in the dictionary, so after a crash, or
// while the store fails (a full disk), the document is recorded again
// later; recording a document again adds only the ids that are missing. A
// document that cannot be read is not tried again.
void IndexerThread::Start() {
  while (!IsStopped()) {
    if (!Queue().IsEmpty()) {
      if (Queue().Front().IsStop()) {
        SetStopped(true);
        continue;
      }
      IndexOldest();
    }
    std::this_thread::sleep_for(kPassPause);
  }
}

// The batch takes whatever waits, so it grows with the backlog: the longer
// a batch takes, the more documents arrive meanwhile and the fewer times
// each word's record is rewritten for them.
void IndexerThread::IndexOldest() {
  const std::vector<QueueEntry> entries = Queue().Oldest(kMostDocumentsPerBatch);
  if (entries.empty()) return;
  WordBatch words;
  std::vector<const QueueEntry*> unreadable;
  std::size_t taken = 0;
  bool leftForNextStart = false;
  extracting_ = {};
  for (; taken < entries.size() && (taken == 0 || BatchHasRoom(words)); ++taken) {
    const Collected collected = Collect(entries[taken], words);
    if (collected == Collected::kLeftForNextStart) {
      leftForNextStart = true;
      break;
    }
    if (collected == Collected::kUnreadable) unreadable.push_back(&entries[taken]);
  }
  storeFailed_ = false;
  if (!RecordDurably(words)) {
    KeepForRetry(entries.front());
    return;
  }
  for (const QueueEntry* entry : unreadable) {
    LogMessage(0, "IndexerThread:Start - index of %s failed.", entry->Path().c_str());
  }
  if (failedAttempts_ > 0) {
    LogMessage(0, "IndexerThread:Start - recording works again after %d failed attempts.", failedAttempts_);
    failedAttempts_ = 0;
  }
  for (std::size_t i = 0; i < taken; ++i) Queue().Pop();
  if (leftForNextStart) {
    // Extractions could hold the server's exit for minutes; the entry
    // files stay, so the next start records these documents.
    LogMessage(0, "IndexerThread:Start - stopping before the text of %s was extracted; it is indexed at the next start.",
               entries[taken].Path().c_str());
    SetStopped(true);
    return;
  }
  CompactWhenDue();
}

// A slow extraction holds back the documents collected before it, whose
// words would otherwise be searchable already: once extractions have taken
// this long the batch is recorded without waiting for more of them.
bool IndexerThread::BatchHasRoom(const WordBatch& words) const {
  return words.MemoryBytes() < kBatchMemory && extracting_ < kMostExtractingPerBatch;
}

bool IndexerThread::RecordDurably(const WordBatch& words) {
  if (words.empty()) return true;  // nothing written, nothing to sync
  try {
    dictionary_->Record(words);
  } catch (const StoreException& exception) {
    LogStoreFailure("IndexerThread::doIndex() - failed to parseString(). Exception [%s]", exception.text);
    return false;
  }
  try {
    dictionary_->Sync();
  } catch (const StoreException& exception) {
    LogStoreFailure("IndexerThread:Start - failed to sync the word store. Exception [%s]", exception.text);
    return false;
  }
  return true;
}

// Only between batches, when nothing is half recorded; searches go on
// reading the old file while the new one is written.
void IndexerThread::CompactWhenDue() {
  if (!dictionary_->CompactionDue()) return;
  if (dictionary_->Compact()) LogMessage(2, "IndexerThread:Start - the word store was compacted.");
}

void IndexerThread::KeepForRetry(const QueueEntry& entry) {
  if (failedAttempts_ == 0) {
    LogMessage(0, "IndexerThread:Start - recording of %s failed; it stays queued and is tried again.",
               entry.Path().c_str());
  }
  ++failedAttempts_;
  if (!WaitBeforeRetry(entry)) return;
  // A failed write leaves gdbm's file marked damaged until it is recovered;
  // on a full disk that fails too, and is tried again before the next go.
  if (dictionary_->RecoverIfNeeded() == Dictionary::Recovery::kMade) QueueStoredDocumentsAgain();
}

// The rebuilt word store may lack words of any document recorded before:
// every stored document that is not queued yet is queued behind the rest.
// Recording a document again adds only the ids that are missing.
void IndexerThread::QueueStoredDocumentsAgain() {
  int queued = 0;
  for (std::int32_t id : DocumentFiles::StoredIds(dataFolder_)) {
    const std::string idText = std::to_string(id);
    if (platform::Exists(EntryFile::Name(dataFolder_, idText))) continue;
    const std::string path = DocumentFiles::Path(dataFolder_, idText);
    if (!Persist(path, id)) break;  // logged; the next start queues them
    Append(path, id);
    ++queued;
  }
  LogMessage(0, "IndexerThread:Start - the word store was rebuilt; %d stored documents are recorded again.", queued);
}

bool IndexerThread::WaitBeforeRetry(const QueueEntry& entry) {
  const int doublings = std::min(failedAttempts_ - 1, 5);
  const auto pause = std::min(kFirstRetryPause * (1 << doublings), kLastRetryPause);
  const auto until = std::chrono::steady_clock::now() + pause;
  while (std::chrono::steady_clock::now() < until) {
    if (Queue().StopQueued()) {
      // Waiting for the store would hold the server's exit for ever; the
      // entry files stay, so the next start records these documents.
      LogMessage(0, "IndexerThread:Start - stopping before %s could be recorded; it is indexed at the next start.",
                 entry.Path().c_str());
      SetStopped(true);
      return false;
    }
    std::this_thread::sleep_for(kPassPause);
  }
  return true;
}

void IndexerThread::LogStoreFailure(const char* format, const char* exceptionText) {
  storeFailed_ = true;
  if (failedAttempts_ == 0) LogMessage(0, format, exceptionText);
}

bool IndexerThread::doIndex(const QueueEntry& entry) {
  WordBatch words;
  if (Collect(entry, words) != Collected::kDone) return false;
  return RecordPart(words, "IndexerThread::doIndex() - failed to parseString(). Exception [%s]");
}

IndexerThread::Collected IndexerThread::Collect(const QueueEntry& entry, WordBatch& words) {
  // Only a regular file with bytes in it is read: an empty file, a pipe or
  // a device in the document's place reads as none (a pipe would hold the
  // interpreter until its time limit).
  std::optional<std::string> content = ReadWholeFile(entry.Path());
  if (!content) return Collected::kUnreadable;
  // The document is read as a terminated text: a zero byte ends it.
  std::string_view text(content->c_str());
  const std::int32_t id = entry.DocumentId();
  const bool extract = extractor_ != nullptr && text.find(MarkedText::kTextLineMarker) == std::string_view::npos;
  if (extract && Queue().StopQueued()) return Collected::kLeftForNextStart;
  CollectTitle(text, id, words);
  CollectKeywords(text, id, words);
  if (extract) {
    CollectUnmarked(entry, words);
  } else {
    for (const std::string& run : MarkedText::TextRuns(text)) words.AddText(run, id);
  }
  return Collected::kDone;
}

void IndexerThread::CollectUnmarked(const QueueEntry& entry, WordBatch& words) {
  const auto started = std::chrono::steady_clock::now();
  AddLowerCased(extractor_->Text(entry.Path()), entry.DocumentId(), words);
  extracting_ += std::chrono::steady_clock::now() - started;
  std::optional<std::string> title = extractor_->Title(entry.DocumentId());
  if (title) AddLowerCased(std::move(*title), entry.DocumentId(), words);
}

void IndexerThread::AddLowerCased(std::string text, std::int32_t documentId, WordBatch& words) {
  for (char& c : text) c = platform::AsciiLower(c);
  // Read as a terminated text, as every part is.
  words.AddText(text.c_str(), documentId);
}

bool IndexerThread::doIndexTitle(std::string_view text, std::int32_t documentId) {
  WordBatch words;
  if (!CollectTitle(text, documentId, words)) return false;
  return RecordPart(words, "IndexerThread::doIndexTitle() - failed to parseString(). Exception [%s]");
}

bool IndexerThread::doIndexKeywords(std::string_view text, std::int32_t documentId) {
  WordBatch words;
  if (!CollectKeywords(text, documentId, words)) return false;
  return RecordPart(words, "IndexerThread::doIndexKeywords() - failed to parseString(). Exception [%s]");
}

bool IndexerThread::RecordPart(const WordBatch& words, const char* failureFormat) {
  try {
    dictionary_->Record(words);
  } catch (const StoreException& exception) {
    LogStoreFailure(failureFormat, exception.text);
    return false;
  }
  return true;
}

bool IndexerThread::CollectTitle(std::string_view text, std::int32_t documentId, WordBatch& words) {
  std::optional<std::string> title = MarkedText::Title(text);
  if (!title) return false;
  // Read as a terminated text, as every part is.
  words.AddText(title->c_str(), documentId);
  return true;
}

bool IndexerThread::CollectKeywords(std::string_view text, std::int32_t documentId, WordBatch& words) {
  std::optional<int> size = MarkedText::KeywordsSize(text);
  if (!size) return false;
  if (*size < 1) return true;  // no keywords
  std::optional<std::string> keywords = MarkedText::KeywordsContent(text, *size);
  if (!keywords) return false;
  words.AddText(keywords->c_str(), documentId);
  return true;
}
