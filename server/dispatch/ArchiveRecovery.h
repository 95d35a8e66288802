// Brings the data folder back to a state that intake and the indexer can
// build on after the server stopped at an arbitrary instant (a crash, a
// power cut, a full disk), before the queue is reloaded and the first id is
// handed out:
//   - staging files of documents whose submission was never answered, and
//     entry files and title records of such documents, are removed;
//   - every stored document whose words may not be recorded has an entry
//     file (empty or half-written ones are written again);
//   - the next document id lies above every id the folder uses.
#pragma once

#include <cstdint>
#include <set>
#include <string>

class ZanduDispatcher;

class ArchiveRecovery {
 public:
  // recordAgain: the word store was rebuilt, so every stored document is
  // queued to be recorded again.
  ArchiveRecovery(ZanduDispatcher& dispatcher, bool recordAgain);

  // Repairs the folder (each change logged) and raises "FileId" when it
  // lags behind the folder. Returns the next document id.
  std::int32_t Run(std::int32_t fileId);

 private:
  struct Contents {
    std::set<std::int32_t> documents;  // <id>.ps
    std::set<std::int32_t> entries;    // <id>.q
    std::set<std::string> leftovers;   // staging and temporary files
  };

  Contents ListFolder() const;
  void RemoveLeftovers(const Contents& contents);
  // Keeps the entry files that name an existing document, writes those of
  // stored documents again when they are not readable, removes the rest.
  void RepairEntries(Contents& contents, std::int32_t fileId);
  // Documents at or above fileId were stored by a run that may have died
  // before their entry file existed.
  void QueueUnrecorded(Contents& contents, std::int32_t fileId);
  // Title records at or above fileId without a document were never
  // answered.
  std::set<std::int32_t> RemoveOrphanTitles(const Contents& contents, std::int32_t fileId);
  // After a recovery of the title store, a document whose title record was
  // lost gets its marked
  // title line, or its id, so that searches list it again.
  void RestoreLostTitles(const Contents& contents, const std::set<std::int32_t>& titleIds);
  bool WriteEntry(std::int32_t id);

  std::string DocumentPath(std::int32_t id) const;
  std::string EntryPath(std::int32_t id) const;

  ZanduDispatcher& dispatcher_;
  const std::string& dataFolder_;
  bool recordAgain_;
  bool changed_ = false;
};
