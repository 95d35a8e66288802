// The limit on the size of the files this process writes.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

namespace platform {

// The current limit in bytes; none when there is none (or it cannot be
// read).
std::optional<std::uint64_t> FileSizeLimit();

// Lowers the limit while the object lives, with the signal for a write
// past it ignored, so that the write fails (EFBIG) the way a full disk
// makes writes fail instead of ending the process.
class LoweredFileSizeLimit {
 public:
  explicit LoweredFileSizeLimit(std::uint64_t bytes);
  ~LoweredFileSizeLimit();
  LoweredFileSizeLimit(const LoweredFileSizeLimit&) = delete;
  LoweredFileSizeLimit& operator=(const LoweredFileSizeLimit&) = delete;

 private:
  struct Saved;
  std::unique_ptr<Saved> saved_;
};

}  // namespace platform
