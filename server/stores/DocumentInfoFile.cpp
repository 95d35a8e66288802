#include "server/stores/DocumentInfoFile.h"

#include "server/shell/ServerLog.h"

DocumentInfoFile::~DocumentInfoFile() { file_.Close(); }

bool DocumentInfoFile::Open(const std::string& path, bool mayCreate) {
  if (file_.Open(path, mayCreate)) return true;
  LogMessage(0, "DocumentInfofile::Open - Unable to open document titles file - %s.", file_.errorText());
  return false;
}

bool DocumentInfoFile::Add(const std::string& title, std::int32_t documentId) {
  const DocumentInfo info(documentId, title);
  try {
    file_.Store(info.Key(), info.Value());
  } catch (const StoreException&) {
    LogMessage(0, "DocumentInfoFile:Add - StoreException");
    return false;
  }
  return true;
}

std::unique_ptr<DocumentInfo> DocumentInfoFile::Find(std::int32_t documentId) {
  const IndexDatum key(documentId);
  try {
    return std::make_unique<DocumentInfo>(key, file_.Fetch(key));
  } catch (const NotFoundException& notFound) {
    LogMessage(1, "DocumentInfoFile::Find() - FileID [%d] not found, %s", documentId, notFound.text);
    return nullptr;
  }
}

void DocumentInfoFile::Delete(std::int32_t documentId) { file_.Delete(IndexDatum(documentId)); }
