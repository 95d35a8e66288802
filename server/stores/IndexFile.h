// One gdbm database file with open, store, fetch, delete and close on
// opaque byte-string keys and values. Never logs: failures leave a text in
// errorText (Open, Delete) or throw (Store, Fetch). No lock: the owner
// makes sure one thread at a time uses it.
#pragma once

#include <gdbm.h>

#include <functional>
#include <optional>
#include <string>

#include "server/stores/IndexDatum.h"
#include "server/stores/NotFoundException.h"
#include "server/stores/RecoveryReport.h"
#include "server/stores/StoreException.h"

class IndexFile {
 public:
  // How gdbm keeps the file; set before Open.
  struct Tuning {
    int blockSize = 512;       // only matters when gdbm creates the file
    int cacheSize = 100;       // buckets kept in memory; 0: as gdbm sees fit
    bool memoryMapped = true;  // reads and writes through a mapping
  };

  IndexFile() = default;
  // The owner calls Close; a database still open here is closed so that
  // its handle and file lock are never leaked.
  virtual ~IndexFile();
  IndexFile(const IndexFile&) = delete;  // thrown texts point into errorText
  IndexFile& operator=(const IndexFile&) = delete;

  void SetTuning(const Tuning& tuning) { tuning_ = tuning; }
  const Tuning& GetTuning() const { return tuning_; }

  // Opens the file for reading and writing; a missing file is created only
  // when mayCreate. False with errorText set on failure. Every bucket is
  // checked, and a damaged file (a process died while writing it, or a
  // write failed) is rebuilt: see RecoveredAtOpen.
  bool Open(const std::string& path, bool mayCreate);
  // Stores or replaces the value; throws StoreException (text: errorText).
  void Store(const IndexDatum& key, const IndexDatum& value);
  // A copy of the stored value; throws NotFoundException when absent.
  IndexDatum Fetch(const IndexDatum& key);
  // False with errorText set when the key could not be deleted.
  bool Delete(const IndexDatum& key);
  void Close();

  // Writes everything stored so far to the disk.
  bool Sync();
  // True after a failed write left the file inconsistent (a full disk).
  bool NeedsRecovery() const;
  // Rebuilds the file from what is readable, keeping the damaged one as a
  // backup beside it; none with errorText set when that failed (it needs
  // as much free space as the file takes).
  std::optional<RecoveryReport> Recover();
  // The recovery that the last Open made, if it made one.
  const std::optional<RecoveryReport>& RecoveredAtOpen() const { return recoveredAtOpen_; }
  // Calls visit with every key, in gdbm's order.
  void ForEachKey(const std::function<void(const IndexDatum&)>& visit);
  // A walk over the keys in gdbm's order, one step at a time, so that the
  // owner can let others in between steps; none after the last. Valid only
  // while nothing is stored or deleted.
  std::optional<IndexDatum> FirstKey();
  std::optional<IndexDatum> NextKey(const IndexDatum& key);

  // The text of the last failure; empty before the first.
  const char* errorText() const { return errorText_; }
  const std::string& FileName() const { return fileName_; }

 private:
  // Formats into errorText; a longer text is cut, never written past it.
  void SetErrorText(const char* format, ...) __attribute__((format(printf, 2, 3)));
  bool SetCacheSize();
  // Runs gdbm's recovery; force skips its check of the buckets.
  std::optional<RecoveryReport> RunRecovery(bool force);

  GDBM_FILE database_ = nullptr;
  std::string fileName_;
  Tuning tuning_;
  char errorText_[1000] = {};
  std::optional<RecoveryReport> recoveredAtOpen_;
};
