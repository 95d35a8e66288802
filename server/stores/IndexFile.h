// One gdbm database file with open, store, fetch, delete and close on
// opaque byte-string keys and values. Never logs: failures leave a text in
// errorText (Open, Delete) or throw (Store, Fetch).
#pragma once

#include <gdbm.h>

#include <string>

#include "server/stores/IndexDatum.h"
#include "server/stores/NotFoundException.h"
#include "server/stores/StoreException.h"

class IndexFile {
 public:
  IndexFile();
  virtual ~IndexFile();  // frees the name only; the owner calls Close first

  bool Open(const std::string& path, bool mayCreate);
  void Store(const IndexDatum& key, const IndexDatum& value);  // throws StoreException
  IndexDatum Fetch(const IndexDatum& key);                      // throws NotFoundException
  bool Delete(const IndexDatum& key);
  void Close();

  const char* errorText() const { return errorText_; }

 private:
  GDBM_FILE database_ = nullptr;
  std::string fileName_;
  int blockSize_ = 512;
  int cacheSize_ = 100;
  char errorText_[1000] = {};
};
