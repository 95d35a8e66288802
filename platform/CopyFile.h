// File copy as the installer needs it: the content, the permission bits
// and the modification time travel with the file (so an unchanged file is
// recognised on the next installation), and an existing destination is
// replaced as a whole: whoever has the old file open or mapped keeps the
// old bytes. A running program cannot be opened for writing, so copying
// over one fails with ETXTBSY.
#pragma once

#include <string>

namespace platform {

// 0, or the errno value of the step that failed; on failure the
// destination is left as it was. Copying a file onto itself fails with
// EINVAL.
int CopyFileReplacing(const std::string& from, const std::string& to);

}  // namespace platform
