// One record of the document information file: id, title, time stamp.
#pragma once

#include <cstdint>
#include <string>

#include "server/stores/IndexDatum.h"

class DocumentInfo {
 public:
  // For adding: the title up to its first zero byte, the current time as
  // time stamp.
  DocumentInfo(std::int32_t id, const std::string& title);
  // From a fetched record; bytes missing from a short record read as zero.
  DocumentInfo(const IndexDatum& key, const IndexDatum& value);
  virtual ~DocumentInfo() = default;
  DocumentInfo(const DocumentInfo&) = default;
  DocumentInfo& operator=(const DocumentInfo&) = default;

  virtual IndexDatum Key() const;    // the id, 4 bytes little-endian
  virtual IndexDatum Value() const;  // time stamp (4 bytes LE), title bytes, one zero byte

  std::int32_t Id() const { return id_; }
  const std::string& Title() const { return title_; }
  // Seconds since 1970-01-01 00:00:00 UTC.
  std::int32_t TimeStamp() const { return timeStamp_; }

 private:
  std::int32_t id_ = 0;
  std::string title_;
  std::int32_t timeStamp_ = 0;
};
