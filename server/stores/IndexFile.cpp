#include "server/stores/IndexFile.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/Files.h"

namespace {

constexpr const char* kNotFoundText = "Fetch() not found.";

datum AsDatum(const IndexDatum& datum) {
  // gdbm takes a non-const pointer but does not write through it.
  return {const_cast<char*>(datum.GetVal()), datum.GetSize()};
}

const char* GdbmErrorText() { return gdbm_strerror(gdbm_errno); }

// A copy of a datum gdbm returned, whose buffer is freed; none for gdbm's
// "no such datum".
std::optional<IndexDatum> Adopted(datum returned) {
  if (returned.dptr == nullptr) return std::nullopt;
  const std::unique_ptr<char, decltype(&std::free)> owned(returned.dptr, &std::free);
  return IndexDatum(returned.dptr, returned.dsize);
}

}  // namespace

IndexFile::~IndexFile() { Close(); }

void IndexFile::SetErrorText(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vsnprintf(errorText_, sizeof errorText_, format, args);
  va_end(args);
}

bool IndexFile::Open(const std::string& path, bool mayCreate) {
  Close();
  fileName_ = path;
  recoveredAtOpen_.reset();
  // gdbm would create a missing file; only the first start may do that.
  if (!mayCreate && !platform::Exists(path)) {
    SetErrorText("IndexFile::Open - File:%s does not exist", path.c_str());
    return false;
  }
  const int flags = GDBM_WRCREAT | (tuning_.memoryMapped ? 0 : GDBM_NOMMAP);
  database_ = gdbm_open(path.c_str(), tuning_.blockSize, flags, 0664, nullptr);
  if (database_ == nullptr) {
    SetErrorText("IndexFile::Open - gdbm_open failed, File:%s %s\n", path.c_str(), GdbmErrorText());
    return false;
  }
  // A damaged file is rebuilt here rather than refused: what gdbm can read
  // of it is the archive's index. Recovery begins with a check of every
  // bucket, which changes nothing on a sound file and costs little (some
  // 60 ms for a 75 MB word store).
  const bool cacheSet = SetCacheSize();
  const bool damaged = gdbm_needs_recovery(database_) != 0;
  if (!cacheSet && !damaged) return false;
  recoveredAtOpen_ = RunRecovery(damaged);
  if (!recoveredAtOpen_) return false;
  if (!recoveredAtOpen_->recovered) recoveredAtOpen_.reset();
  return cacheSet || SetCacheSize();
}

bool IndexFile::SetCacheSize() {
  std::int32_t cacheSize = tuning_.cacheSize;
  int automatic = 1;
  const int result = cacheSize > 0 ? gdbm_setopt(database_, GDBM_CACHESIZE, &cacheSize, sizeof cacheSize)
                                   : gdbm_setopt(database_, GDBM_SETCACHEAUTO, &automatic, sizeof automatic);
  if (result == -1) {
    // The handle stays open; Close releases it.
    SetErrorText("IndexFile::Open - gdbm_setopt failed, File:%s %s\n", fileName_.c_str(), GdbmErrorText());
    return false;
  }
  return true;
}

bool IndexFile::Sync() {
  if (database_ == nullptr || gdbm_sync(database_) != 0) {
    SetErrorText("IndexFile::Sync() - %s\n", database_ == nullptr ? "Database not open" : GdbmErrorText());
    return false;
  }
  return true;
}

bool IndexFile::NeedsRecovery() const { return database_ != nullptr && gdbm_needs_recovery(database_); }

std::optional<RecoveryReport> IndexFile::Recover() { return RunRecovery(true); }

std::optional<RecoveryReport> IndexFile::RunRecovery(bool force) {
  if (database_ == nullptr) return std::nullopt;
  gdbm_recovery recovery{};
  const int flags = GDBM_RCVR_BACKUP | (force ? GDBM_RCVR_FORCE : 0);
  if (gdbm_recover(database_, &recovery, flags) != 0) {
    std::free(recovery.backup_name);
    SetErrorText("IndexFile::Recover() - recovery of %s failed. %s\n", fileName_.c_str(), GdbmErrorText());
    return std::nullopt;
  }
  RecoveryReport report;
  // A check pass that found nothing to repair rebuilds nothing.
  report.recovered = recovery.recovered_buckets > 0 || recovery.backup_name != nullptr;
  if (recovery.backup_name != nullptr) report.backupName = recovery.backup_name;
  std::free(recovery.backup_name);
  report.recoveredKeys = recovery.recovered_keys;
  report.failedKeys = recovery.failed_keys;
  report.failedBuckets = recovery.failed_buckets;
  return report;
}

void IndexFile::ForEachKey(const std::function<void(const IndexDatum&)>& visit) {
  if (database_ == nullptr) return;
  datum key = gdbm_firstkey(database_);
  while (key.dptr != nullptr) {
    const std::unique_ptr<char, decltype(&std::free)> owned(key.dptr, &std::free);
    visit(IndexDatum(key.dptr, key.dsize));
    key = gdbm_nextkey(database_, key);
  }
}

std::optional<IndexDatum> IndexFile::FirstKey() {
  if (database_ == nullptr) return std::nullopt;
  return Adopted(gdbm_firstkey(database_));
}

std::optional<IndexDatum> IndexFile::NextKey(const IndexDatum& key) {
  if (database_ == nullptr) return std::nullopt;
  return Adopted(gdbm_nextkey(database_, AsDatum(key)));
}

void IndexFile::Store(const IndexDatum& key, const IndexDatum& value) {
  if (database_ == nullptr) {
    SetErrorText("IndexFile::Store() - Item not inserted. %s\n", "Database not open");
    throw StoreException{errorText_};
  }
  if (gdbm_store(database_, AsDatum(key), AsDatum(value), GDBM_REPLACE) != 0) {
    SetErrorText("IndexFile::Store() - Item not inserted. %s\n", GdbmErrorText());
    throw StoreException{errorText_};
  }
}

IndexDatum IndexFile::Fetch(const IndexDatum& key) {
  if (database_ == nullptr) throw NotFoundException{kNotFoundText};
  const datum found = gdbm_fetch(database_, AsDatum(key));
  if (found.dptr == nullptr) throw NotFoundException{kNotFoundText};
  // gdbm hands over a malloc'ed buffer: free it whatever happens to the copy.
  const std::unique_ptr<char, decltype(&std::free)> returned(found.dptr, &std::free);
  return IndexDatum(found.dptr, found.dsize);
}

bool IndexFile::Delete(const IndexDatum& key) {
  if (database_ == nullptr || gdbm_delete(database_, AsDatum(key)) != 0) {
    SetErrorText("Delete failure. \n");
    return false;
  }
  return true;
}

void IndexFile::Close() {
  if (database_ == nullptr) return;
  gdbm_close(database_);
  database_ = nullptr;
}
