/*
 * Builds a key's or value's bytes as a copy of a buffer, as a 32-bit number in little-endian
 * order, or from a vector taken over; an empty datum answers a null pointer and size 0.
 */
#include "server/stores/IndexDatum.h"

#include <utility>

#include "platform/LittleEndian.h"

IndexDatum::IndexDatum(const void* data, int size) {
  if (data == nullptr || size <= 0) return;
  const auto* bytes = static_cast<const char*>(data);
  bytes_.assign(bytes, bytes + size);
}

IndexDatum::IndexDatum(std::int32_t number) : bytes_(4) { PutLittleEndian32(number, bytes_.data()); }

IndexDatum::IndexDatum(std::vector<char> bytes) : bytes_(std::move(bytes)) {}

const char* IndexDatum::GetVal() const { return bytes_.empty() ? nullptr : bytes_.data(); }

int IndexDatum::GetSize() const { return static_cast<int>(bytes_.size()); }
