#include "server/indexing/IndexerThread.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>

#include "server/indexing/DocumentFiles.h"
#include "server/indexing/EntryFile.h"
#include "server/indexing/MarkedText.h"
#include "server/shell/ServerLog.h"
#include "server/stores/Dictionary.h"
#include "server/stores/StoreException.h"

namespace {
// Every pass of the loop ends with this pause, also after a document.
constexpr std::chrono::milliseconds kPassPause(50);
// After a failed store the pause doubles from the first to the last.
constexpr std::chrono::milliseconds kFirstRetryPause(500);
constexpr std::chrono::milliseconds kLastRetryPause(15000);
}  // namespace

IndexerThread::~IndexerThread() { Shutdown(); }

void IndexerThread::Setup(Dictionary* dictionary, const std::string& dataFolder) {
  dictionary_ = dictionary;
  dataFolder_ = dataFolder;
  Queue().Init(dataFolder);
}

// The entry leaves the queue (and its entry file the disk) only after the
// document's words are durable in the dictionary, so after a crash, or
// while the store fails (a full disk), the document is recorded again
// later. A document that cannot be read is not tried again.
void IndexerThread::Start() {
  while (!IsStopped()) {
    if (!Queue().IsEmpty()) {
      const QueueEntry& entry = Queue().Front();
      if (entry.IsStop()) {
        SetStopped(true);
        continue;
      }
      IndexOldest(entry);
    }
    std::this_thread::sleep_for(kPassPause);
  }
}

void IndexerThread::IndexOldest(const QueueEntry& entry) {
  storeFailed_ = false;
  const bool indexed = doIndex(entry);
  if (indexed && !storeFailed_) {
    try {
      dictionary_->Sync();
    } catch (const StoreException& exception) {
      LogStoreFailure("IndexerThread:Start - failed to sync the word store. Exception [%s]", exception.text);
    }
  }
  if (storeFailed_) {
    KeepForRetry(entry);
    return;
  }
  if (!indexed) LogMessage(0, "IndexerThread:Start - index of %s failed.", entry.Path().c_str());
  if (failedAttempts_ > 0) {
    LogMessage(0, "IndexerThread:Start - recording works again after %d failed attempts.", failedAttempts_);
    failedAttempts_ = 0;
  }
  Queue().Pop();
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
    struct stat status {};
    if (::stat(EntryFile::Name(dataFolder_, idText).c_str(), &status) == 0) continue;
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
  struct stat status {};
  if (::stat(entry.Path().c_str(), &status) != 0) return false;
  std::optional<std::string> content = ReadWholeFile(entry.Path());
  if (!content) return false;
  // The document is read as a terminated text: a zero byte ends it.
  std::string_view text(content->c_str());
  const std::int32_t id = entry.DocumentId();

  doIndexTitle(text, id);
  doIndexKeywords(text, id);
  try {
    for (const std::string& run : MarkedText::TextRuns(text)) dictionary_->parseString(run.c_str(), id);
  } catch (const StoreException& exception) {
    LogStoreFailure("IndexerThread::doIndex() - failed to parseString(). Exception [%s]", exception.text);
    return false;
  }
  return true;
}

bool IndexerThread::doIndexTitle(std::string_view text, std::int32_t documentId) {
  std::optional<std::string> title = MarkedText::Title(text);
  if (!title) return false;
  try {
    dictionary_->parseString(title->c_str(), documentId);
  } catch (const StoreException& exception) {
    LogStoreFailure("IndexerThread::doIndexTitle() - failed to parseString(). Exception [%s]", exception.text);
    return false;
  }
  return true;
}

bool IndexerThread::doIndexKeywords(std::string_view text, std::int32_t documentId) {
  std::optional<int> size = MarkedText::KeywordsSize(text);
  if (!size) return false;
  if (*size < 1) return true;  // no keywords
  std::optional<std::string> keywords = MarkedText::KeywordsContent(text, *size);
  if (!keywords) return false;
  try {
    dictionary_->parseString(keywords->c_str(), documentId);
  } catch (const StoreException& exception) {
    LogStoreFailure("IndexerThread::doIndexKeywords() - failed to parseString(). Exception [%s]", exception.text);
    return false;
  }
  return true;
}
