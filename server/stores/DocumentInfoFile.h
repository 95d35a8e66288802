// "docTitles.gdbm": title and submission time of every stored document.
// Written on the main thread; the indexer thread reads titles too, so
// every call holds the file's lock.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server/stores/DocumentInfo.h"
#include "server/stores/IndexFile.h"

class DocumentInfoFile {
 public:
  DocumentInfoFile() = default;
  virtual ~DocumentInfoFile();  // closes the file
  DocumentInfoFile(const DocumentInfoFile&) = delete;
  DocumentInfoFile& operator=(const DocumentInfoFile&) = delete;

  // Opens the file, creating it only when mayCreate, and recovers it when
  // damaged (logged); a failure is logged.
  bool Open(const std::string& path, bool mayCreate);
  // Stores (or replaces) the record stamped with the current time; false,
  // logged, on a store failure.
  bool Add(const std::string& title, std::int32_t documentId);
  // The record, or none (logged at level 1).
  std::unique_ptr<DocumentInfo> Find(std::int32_t documentId);
  // Removes the record; a failure is silent.
  void Delete(std::int32_t documentId);

  // Makes the records durable; false (logged) when that failed.
  bool Sync();
  // The ids that have a record, in no particular order.
  std::vector<std::int32_t> Ids();
  // True once the file was rebuilt: records may be missing since.
  bool Recovered() const { return recovered_; }

 private:
  // After a failed write: recovers the file when gdbm marked it damaged.
  void RecoverIfNeeded();
  void NoteRecovery(const RecoveryReport& report);

  std::mutex lock_;
  IndexFile file_;
  bool recovered_ = false;
};
