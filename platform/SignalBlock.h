// Holds signals back from the calling thread for as long as it lives.
//
// The message loop's thread is the one that answers stop and hangup
// signals; a worker started while a SignalBlock is alive inherits the mask,
// so the kernel never picks the worker for them. The loop itself holds
// hangups back while it swaps their handling to "ignore" at shutdown, so a
// hangup in between cannot meet the default action and end the process.
#pragma once

#include <signal.h>

#include <initializer_list>

namespace platform {

class SignalBlock {
 public:
  explicit SignalBlock(std::initializer_list<int> signals);
  ~SignalBlock();
  SignalBlock(const SignalBlock&) = delete;
  SignalBlock& operator=(const SignalBlock&) = delete;

  // The signals the message loop answers: SIGINT, SIGTERM and SIGHUP.
  static SignalBlock LoopSignals();

 private:
  sigset_t previous_;
};

}  // namespace platform
