// Deleting to the recycle bin: the file goes to the freedesktop trash of
// the user ($XDG_DATA_HOME/Trash, default ~/.local/share/Trash) with its
// ".trashinfo" record, so a file manager can put it back.
#pragma once

#include <string>

namespace platform {

// Moves the file (not a folder) into the trash: 0, or the errno value of
// the step that failed (ENOENT when the file is not there).
int MoveToTrash(const std::string& path);

// The trash folder in use (holding "files" and "info"), or empty when the
// user's home cannot be found.
std::string TrashFolder();

}  // namespace platform
