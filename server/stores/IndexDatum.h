// An owned byte string used as a key or a value of a keyed file.
#pragma once

#include <cstdint>
#include <vector>

class IndexDatum {
 public:
  IndexDatum() = default;
  // A copy of size bytes at data; empty when there are none.
  IndexDatum(const void* data, int size);
  // Four bytes: the number in little-endian order.
  explicit IndexDatum(std::int32_t number);
  // Takes the bytes over without copying them.
  explicit IndexDatum(std::vector<char> bytes);
  virtual ~IndexDatum() = default;
  IndexDatum(const IndexDatum&) = default;
  IndexDatum& operator=(const IndexDatum&) = default;
  IndexDatum(IndexDatum&&) = default;
  IndexDatum& operator=(IndexDatum&&) = default;

  // Null for an empty datum.
  const char* GetVal() const;
  int GetSize() const;

 private:
  std::vector<char> bytes_;
};
