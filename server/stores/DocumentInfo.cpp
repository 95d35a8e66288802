#include "server/stores/DocumentInfo.h"

#include <cstddef>
#include <cstring>
#include <ctime>
#include <utility>
#include <vector>

#include "platform/LittleEndian.h"

namespace {

constexpr int kNumberSize = 4;

}  // namespace

// The title is a C string in the record: a zero byte inside would end it
// there when it is read back, so it ends there from the start.
DocumentInfo::DocumentInfo(std::int32_t id, const std::string& title)
    : id_(id), title_(title.c_str()), timeStamp_(static_cast<std::int32_t>(std::time(nullptr))) {}

DocumentInfo::DocumentInfo(const IndexDatum& key, const IndexDatum& value) {
  if (key.GetSize() >= kNumberSize) id_ = GetLittleEndian32(key.GetVal());
  if (value.GetSize() < kNumberSize) return;
  timeStamp_ = GetLittleEndian32(value.GetVal());
  const char* title = value.GetVal() + kNumberSize;
  const auto available = static_cast<std::size_t>(value.GetSize() - kNumberSize);
  title_.assign(title, ::strnlen(title, available));
}

IndexDatum DocumentInfo::Key() const { return IndexDatum(id_); }

IndexDatum DocumentInfo::Value() const {
  std::vector<char> bytes(kNumberSize + title_.size() + 1, '\0');
  PutLittleEndian32(timeStamp_, bytes.data());
  std::memcpy(bytes.data() + kNumberSize, title_.data(), title_.size());
  return IndexDatum(std::move(bytes));
}
