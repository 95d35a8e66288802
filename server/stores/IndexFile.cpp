#include "server/stores/IndexFile.h"

#include <sys/stat.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

constexpr const char* kNotFoundText = "Fetch() not found.";

datum AsDatum(const IndexDatum& datum) {
  // gdbm takes a non-const pointer but does not write through it.
  return {const_cast<char*>(datum.GetVal()), datum.GetSize()};
}

const char* GdbmErrorText() { return gdbm_strerror(gdbm_errno); }

bool FileExists(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0;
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
  // gdbm would create a missing file; only the first start may do that.
  if (!mayCreate && !FileExists(path)) {
    SetErrorText("IndexFile::Open - File:%s does not exist", path.c_str());
    return false;
  }
  database_ = gdbm_open(path.c_str(), blockSize_, GDBM_WRCREAT, 0664, nullptr);
  if (database_ == nullptr) {
    SetErrorText("IndexFile::Open - gdbm_open failed, File:%s %s\n", path.c_str(), GdbmErrorText());
    return false;
  }
  if (gdbm_setopt(database_, GDBM_CACHESIZE, &cacheSize_, sizeof(std::int32_t)) == -1) {
    // The handle stays open; Close releases it.
    SetErrorText("IndexFile::Open - gdbm_setopt failed, File:%s %s\n", path.c_str(), GdbmErrorText());
    return false;
  }
  return true;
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
