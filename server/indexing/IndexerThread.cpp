#include "server/indexing/IndexerThread.h"

#include <sys/stat.h>

#include <chrono>
#include <optional>
#include <thread>

#include "server/indexing/MarkedText.h"
#include "server/shell/ServerLog.h"
#include "server/stores/Dictionary.h"
#include "server/stores/StoreException.h"

namespace {
// Every pass of the loop ends with this pause, also after a document.
constexpr std::chrono::milliseconds kPassPause(50);
}  // namespace

IndexerThread::~IndexerThread() { Shutdown(); }

void IndexerThread::Setup(Dictionary* dictionary, const std::string& dataFolder) {
  dictionary_ = dictionary;
  Queue().Init(dataFolder);
}

// The entry leaves the queue (and its entry file the disk) only after the
// document's words are in the dictionary, so a crash while indexing means
// the document is indexed again at the next start. A document that failed
// is not tried again.
void IndexerThread::Start() {
  while (!IsStopped()) {
    if (!Queue().IsEmpty()) {
      const QueueEntry& entry = Queue().Front();
      if (entry.IsStop()) {
        SetStopped(true);
        continue;
      }
      if (!doIndex(entry)) LogMessage(0, "IndexerThread:Start - index of %s failed.", entry.Path().c_str());
      Queue().Pop();
    }
    std::this_thread::sleep_for(kPassPause);
  }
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
    LogMessage(0, "IndexerThread::doIndex() - failed to parseString(). Exception [%s]", exception.text);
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
    LogMessage(0, "IndexerThread::doIndexTitle() - failed to parseString(). Exception [%s]", exception.text);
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
    LogMessage(0, "IndexerThread::doIndexKeywords() - failed to parseString(). Exception [%s]", exception.text);
    return false;
  }
  return true;
}
