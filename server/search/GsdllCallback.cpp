/*
 * Answers the interpreter's messages: output chunks are printed and logged until a byte budget is
 * used, after which only their size is counted, and every other message except poll gets a log
 * line and the answer 0. The two counters are state shared by all calls;
 * ReportDroppedInterpreterOutput logs the dropped total and resets both for the next conversion.
 */
#include "server/search/GsdllCallback.h"

#include <cstdio>
#include <string>

#include "platform/Interpreter.h"
#include "server/shell/ServerLog.h"

namespace {

unsigned long outputLogged = 0;
unsigned long long outputDropped = 0;

}  // namespace

void ReportDroppedInterpreterOutput() {
  if (outputDropped > 0) {
    LogMessage(1, "gsdll_callback() -  %llu more bytes of interpreter output were not logged.", outputDropped);
  }
  outputLogged = 0;
  outputDropped = 0;
}

int gsdll_callback(int message, char* text, unsigned long count) {
  switch (message) {
    case platform::kInterpreterStdin:
      LogMessage(1, "gsdll_callback() -  Callback STDIN");
      return 0;  // no input: the job reads the end of its input
    case platform::kInterpreterStdout:
      // A chunk is judged whole: with 65,000 bytes logged, a 1,000-byte chunk makes 66,000, over
      // 65,536, so all 1,000 are dropped; a later chunk small enough to fit is still logged.
      if (count > 0 && outputLogged + count > kInterpreterOutputLimit) {
        outputDropped += count;
      } else if (count > 0) {
        outputLogged += count;
        // The text is not terminated, so only its first count bytes are copied before printing.
        const std::string copy(text, count);
        std::printf("%s", copy.c_str());
        std::fflush(stdout);
        LogMessage(1, "gsdll_callback() -  Callback STDOUT %s", copy.c_str());
      }
      // The count is returned whether the chunk was logged or dropped.
      return static_cast<int>(count);
    case platform::kInterpreterDevice:
      LogMessage(1, "gsdll_callback() -  Callback DEVICE %p %s", static_cast<void*>(text), count != 0 ? "open" : "close");
      return 0;
    case platform::kInterpreterSync:
      LogMessage(1, "gsdll_callback() -  Callback SYNC %p", static_cast<void*>(text));
      return 0;
    case platform::kInterpreterPage:
      LogMessage(1, "gsdll_callback() -  Callback PAGE %p", static_cast<void*>(text));
      return 0;
    case platform::kInterpreterSize:
      LogMessage(1, "gsdll_callback() -  Callback SIZE %p width=%d height=%d", static_cast<void*>(text),
                 static_cast<int>(count & 0xffff), static_cast<int>((count >> 16) & 0xffff));
      return 0;
    case platform::kInterpreterPoll:
      return 0;
    default:
      LogMessage(1, "gsdll_callback() -  Callback Unknown message %d", message);
      return 0;
  }
}
