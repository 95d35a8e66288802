// The exit statuses a print backend reports to the scheduler, with the
// values of the scheduler's backend interface (CUPS_BACKEND_OK and the
// others in backend(7)). The scheduler reads them to decide what becomes
// of the job and of the queue.
#pragma once

namespace printing {

enum class BackendStatus : int {
  Ok = 0,            // the document is filed
  Failed = 1,        // not filed; the queue's error policy decides
  AuthRequired = 2,
  Hold = 3,
  Stop = 4,          // not filed, and no job will be: stop the queue
  Cancel = 5,        // this job can never be filed: cancel it
  Retry = 6,         // a passing problem: try the job again later
  RetryCurrent = 7,
};

inline int ExitCode(BackendStatus status) { return static_cast<int>(status); }

}  // namespace printing
