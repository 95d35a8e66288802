/*
 * Blocks the given signals for the calling thread for as long as the object lives. The destructor
 * puts back the mask that was saved in previous_.
 */
#include "platform/SignalBlock.h"

#include <pthread.h>

namespace platform {

SignalBlock::SignalBlock(std::initializer_list<int> signals) {
  sigset_t blocked;
  sigemptyset(&blocked);
  for (int signal : signals) sigaddset(&blocked, signal);
  pthread_sigmask(SIG_BLOCK, &blocked, &previous_);
}

SignalBlock::~SignalBlock() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

SignalBlock SignalBlock::LoopSignals() { return SignalBlock({SIGINT, SIGTERM, SIGHUP}); }

}  // namespace platform
