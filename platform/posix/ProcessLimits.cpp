/*
 * Reads the process's file size limit, and lowers it while a LoweredFileSizeLimit lives: its
 * constructor saves the old limit and SIGXFSZ handler, and its destructor restores both.
 */
#include "platform/ProcessLimits.h"

#include <signal.h>
#include <sys/resource.h>

namespace platform {

struct LoweredFileSizeLimit::Saved {
  rlimit limit{};
  sighandler_t handler = SIG_DFL;
};

std::optional<std::uint64_t> FileSizeLimit() {
  struct rlimit limit {};
  if (::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return std::nullopt;
  return static_cast<std::uint64_t>(limit.rlim_cur);
}

LoweredFileSizeLimit::LoweredFileSizeLimit(std::uint64_t bytes) : saved_(std::make_unique<Saved>()) {
  ::getrlimit(RLIMIT_FSIZE, &saved_->limit);
  // With SIGXFSZ ignored, a write past the lowered limit fails with an error instead of ending the
  // process.
  saved_->handler = ::signal(SIGXFSZ, SIG_IGN);
  const rlimit lowered{static_cast<rlim_t>(bytes), saved_->limit.rlim_max};
  ::setrlimit(RLIMIT_FSIZE, &lowered);
}

LoweredFileSizeLimit::~LoweredFileSizeLimit() {
  ::setrlimit(RLIMIT_FSIZE, &saved_->limit);
  ::signal(SIGXFSZ, saved_->handler);
}

}  // namespace platform
