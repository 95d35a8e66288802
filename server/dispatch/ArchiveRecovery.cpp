/*
 * Repairs the data folder at start-up in one fixed pass. It lists document, entry and leftover
 * files once, and each later step edits that shared listing, so it sees what the earlier steps
 * did. Entries are kept, rewritten or removed first, and missing entries are added next. Only
 * after that are title records with neither a document nor an entry dropped, so a document queued
 * in this run keeps its title. The changed_ flag records whether any file was touched, for a
 * single filesystem sync at the end.
 */
#include "server/dispatch/ArchiveRecovery.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

#include "platform/DurableFile.h"
#include "platform/Files.h"
#include "server/dispatch/HttpRequestIndexerHandler.h"
#include "server/dispatch/ZanduDispatcher.h"
#include "server/indexing/DocumentFiles.h"
#include "server/indexing/EntryFile.h"
#include "server/indexing/MarkedText.h"
#include "server/shell/ConfigStore.h"
#include "server/shell/ServerLog.h"

namespace {

namespace fs = std::filesystem;

}  // namespace

ArchiveRecovery::ArchiveRecovery(ZanduDispatcher& dispatcher, bool recordAgain)
    : dispatcher_(dispatcher), dataFolder_(dispatcher.DataFolder()), recordAgain_(recordAgain) {}

std::int32_t ArchiveRecovery::Run(std::int32_t fileId) {
  Contents contents = ListFolder();
  RemoveLeftovers(contents);
  RepairEntries(contents, fileId);
  QueueUnrecorded(contents, fileId);
  std::set<std::int32_t> titleIds = RemoveOrphanTitles(contents, fileId);
  if (dispatcher_.GetDocumentInfoFile().Recovered()) RestoreLostTitles(contents, titleIds);
  // Entry files were written without a sync each; one pass makes them all
  // durable before the first new document is accepted.
  if (changed_) platform::SyncFileSystem(dataFolder_);

  // Takes the largest id among documents, surviving entries and kept title records; the sets are
  // ordered, so rbegin gives each maximum.
  std::int32_t highest = 0;
  for (const auto* ids : {&contents.documents, &contents.entries, &titleIds}) {
    if (!ids->empty()) highest = std::max(highest, *ids->rbegin());
  }
  // The INT32_MAX check keeps highest + 1 from overflowing, and the counter only ever rises:
  // fileId 5 with document 6 stored becomes 7.
  if (highest < INT32_MAX && highest + 1 > fileId) {
    LogMessage(0, "ArchiveRecovery::Run() - the next document id was %d but the data folder holds id %d; it is now %d.",
               fileId, highest, highest + 1);
    fileId = highest + 1;
    SetFileId(fileId);
  }
  return fileId;
}

ArchiveRecovery::Contents ArchiveRecovery::ListFolder() const {
  Contents contents;
  const std::string stagingSuffix = std::string(DocumentFiles::kExtension) + HttpRequestIndexerHandler::kStagingSuffix;
  std::error_code error;
  // With the error_code overload, an unreadable folder gives an empty listing instead of throwing.
  for (const auto& item : fs::directory_iterator(dataFolder_, error)) {
    const std::string name = item.path().filename().string();
    if (auto id = DocumentFiles::IdOfName(name, DocumentFiles::kExtension)) {
      contents.documents.insert(*id);
    } else if (auto entryId = DocumentFiles::IdOfName(name, EntryFile::kExtension)) {
      contents.entries.insert(*entryId);
    } else if (DocumentFiles::IdOfName(name, stagingSuffix) || platform::IsReplacementTemporary(name)) {
      contents.leftovers.insert(item.path().string());
    }
  }
  return contents;
}

void ArchiveRecovery::RemoveLeftovers(const Contents& contents) {
  for (const std::string& path : contents.leftovers) {
    // A nonzero result skips both the log and changed_.
    if (platform::RemoveFile(path) != 0) continue;
    changed_ = true;
    LogMessage(1, "ArchiveRecovery::Run() - removed [%s], left by a write that never completed.", path.c_str());
  }
}

void ArchiveRecovery::RepairEntries(Contents& contents, std::int32_t fileId) {
  for (auto it = contents.entries.begin(); it != contents.entries.end();) {
    const std::int32_t id = *it;
    std::optional<QueueEntry> entry = EntryFile::Read(EntryPath(id));
    // An entry is kept only if it parses and the document path it names still exists; otherwise it
    // is rewritten when its document is stored.
    if (entry && platform::Exists(entry->Path())) {
      ++it;
    } else if (contents.documents.count(id) != 0) {
      // The id stays in entries even if the rewrite fails, so QueueUnrecorded does not try it
      // again.
      if (WriteEntry(id)) {
        LogMessage(1, "ArchiveRecovery::Run() - entry file of document %d written again.", id);
      }
      ++it;
    } else {
      // Its document never took its name: the submission was not answered.
      platform::RemoveFile(EntryPath(id));
      changed_ = true;
      LogMessage(1, "ArchiveRecovery::Run() - removed entry file of document %d, which was never stored.", id);
      // Only ids at or above fileId can belong to an unanswered submission; older title records
      // are left in place.
      if (id >= fileId) dispatcher_.GetDocumentInfoFile().Delete(id);
      it = contents.entries.erase(it);
    }
  }
}

void ArchiveRecovery::QueueUnrecorded(Contents& contents, std::int32_t fileId) {
  int queued = 0;
  for (std::int32_t id : contents.documents) {
    // Ids below fileId are skipped unless the word store was rebuilt: with fileId 5, document 2 is
    // skipped and document 5 is queued.
    if (contents.entries.count(id) != 0 || (id < fileId && !recordAgain_)) continue;
    if (!WriteEntry(id)) continue;
    contents.entries.insert(id);
    ++queued;
  }
  if (queued > 0) LogMessage(0, "ArchiveRecovery::Run() - %d stored documents queued to have their words recorded.", queued);
}

std::set<std::int32_t> ArchiveRecovery::RemoveOrphanTitles(const Contents& contents, std::int32_t fileId) {
  DocumentInfoFile& titles = dispatcher_.GetDocumentInfoFile();
  std::set<std::int32_t> kept;
  bool removed = false;
  for (std::int32_t id : titles.Ids()) {
    // A record at or above the counter with neither a document nor an entry is an unanswered
    // submission; every other record is kept and returned.
    if (id >= fileId && contents.documents.count(id) == 0 && contents.entries.count(id) == 0) {
      titles.Delete(id);
      removed = true;
      LogMessage(1, "ArchiveRecovery::Run() - removed title record of document %d, which was never stored.", id);
    } else {
      kept.insert(id);
    }
  }
  if (removed) titles.Sync();
  return kept;
}

void ArchiveRecovery::RestoreLostTitles(const Contents& contents, const std::set<std::int32_t>& titleIds) {
  DocumentInfoFile& titles = dispatcher_.GetDocumentInfoFile();
  for (std::int32_t id : contents.documents) {
    if (titleIds.count(id) != 0) continue;
    std::optional<std::string> text = ReadWholeFile(DocumentPath(id));
    std::optional<std::string> title = text ? MarkedText::Title(text->c_str()) : std::nullopt;
    // A file that cannot be read, or one without a marked title, is listed as "Document <id>",
    // e.g. "Document 7".
    if (!title || title->empty()) title = "Document " + std::to_string(id);
    if (titles.Add(*title, id)) {
      LogMessage(0, "ArchiveRecovery::Run() - title record of document %d was lost; it is now [%s].", id, title->c_str());
    }
  }
  titles.Sync();
}

bool ArchiveRecovery::WriteEntry(std::int32_t id) {
  // Sets changed_ on success, so Run syncs the folder once instead of syncing each entry.
  const int error = EntryFile::Write(EntryPath(id), EntryFile::Content(DocumentPath(id), id), false);
  if (error != 0) {
    LogMessage(0, "ArchiveRecovery::Run() - entry file of document %d cannot be written: %s", id, std::strerror(error));
    return false;
  }
  changed_ = true;
  return true;
}

std::string ArchiveRecovery::DocumentPath(std::int32_t id) const {
  // An id the dispatcher cannot map yields an empty path.
  return dispatcher_.GetDocumentPath(id).value_or(std::string());
}

std::string ArchiveRecovery::EntryPath(std::int32_t id) const {
  return EntryFile::Name(dataFolder_, std::to_string(id));
}
