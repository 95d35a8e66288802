/*
 * Keeps one record per document in an IndexFile, keyed by the 4-byte id and built or read through
 * DocumentInfo. Every public method holds lock_ for its whole call. A failed Add or Sync calls
 * RecoverIfNeeded, which rebuilds a file that gdbm marked damaged and sets recovered_ through
 * NoteRecovery.
 */
#include "server/stores/DocumentInfoFile.h"

#include "platform/LittleEndian.h"
#include "server/shell/ServerLog.h"

DocumentInfoFile::~DocumentInfoFile() { file_.Close(); }

bool DocumentInfoFile::Open(const std::string& path, bool mayCreate) {
  const std::lock_guard<std::mutex> hold(lock_);
  const bool opened = file_.Open(path, mayCreate);
  // A recovery made during the open is noted even when the open then fails.
  if (file_.RecoveredAtOpen()) NoteRecovery(*file_.RecoveredAtOpen());
  if (opened) return true;
  LogMessage(0, "DocumentInfofile::Open - Unable to open document titles file - %s.", file_.errorText());
  return false;
}

bool DocumentInfoFile::Add(const std::string& title, std::int32_t documentId) {
  const std::lock_guard<std::mutex> hold(lock_);
  const DocumentInfo info(documentId, title);
  try {
    file_.Store(info.Key(), info.Value());
  } catch (const StoreException&) {
    LogMessage(0, "DocumentInfoFile:Add - StoreException");
    // RecoverIfNeeded takes no lock of its own, so it runs here under the hold already taken;
    // std::mutex is not recursive.
    RecoverIfNeeded();
    return false;
  }
  return true;
}

std::unique_ptr<DocumentInfo> DocumentInfoFile::Find(std::int32_t documentId) {
  const std::lock_guard<std::mutex> hold(lock_);
  const IndexDatum key(documentId);
  try {
    return std::make_unique<DocumentInfo>(key, file_.Fetch(key));
  } catch (const NotFoundException& notFound) {
    // An absent id is logged at level 1 and gives null rather than throwing.
    LogMessage(1, "DocumentInfoFile::Find() - FileID [%d] not found, %s", documentId, notFound.text);
    return nullptr;
  }
}

void DocumentInfoFile::Delete(std::int32_t documentId) {
  const std::lock_guard<std::mutex> hold(lock_);
  file_.Delete(IndexDatum(documentId));
}

bool DocumentInfoFile::Sync() {
  const std::lock_guard<std::mutex> hold(lock_);
  if (file_.Sync()) return true;
  LogMessage(0, "DocumentInfoFile::Sync() - %s", file_.errorText());
  RecoverIfNeeded();
  return false;
}

std::vector<std::int32_t> DocumentInfoFile::Ids() {
  const std::lock_guard<std::mutex> hold(lock_);
  std::vector<std::int32_t> ids;
  file_.ForEachKey([&ids](const IndexDatum& key) {
    // Keys of any other length are skipped, so they never reach GetLittleEndian32.
    if (key.GetSize() == 4) ids.push_back(GetLittleEndian32(key.GetVal()));
  });
  return ids;
}

// Expects lock_ to be held by the caller.
void DocumentInfoFile::RecoverIfNeeded() {
  if (!file_.NeedsRecovery()) return;
  std::optional<RecoveryReport> report = file_.Recover();
  // A recovery that failed leaves recovered_ unchanged and is only logged.
  if (!report) {
    LogMessage(0, "DocumentInfoFile::RecoverIfNeeded() - %s", file_.errorText());
    return;
  }
  NoteRecovery(*report);
}

void DocumentInfoFile::NoteRecovery(const RecoveryReport& report) {
  LogRecovery("DocumentInfoFile::RecoverIfNeeded()", file_.FileName(), report);
  recovered_ = true;
}
