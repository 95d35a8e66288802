// File copy as the installer needs it: the content, the permission bits
// and the modification time travel with the file (so an unchanged file is
// recognised on the next installation), and an existing destination is
// overwritten in place. A running program cannot be opened for writing, so
// copying over one fails with ETXTBSY.
#pragma once

#include <string>

namespace platform {

// 0, or the errno value of the step that failed. A destination that was
// opened but could not be written completely is removed again. Copying a
// file onto itself fails with EINVAL and leaves it as it was.
int CopyFileReplacing(const std::string& from, const std::string& to);

}  // namespace platform
