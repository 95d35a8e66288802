// Restarts the machine after a file's replacement had to wait for it.
#pragma once

// Asks the init system for a restart; reports nothing. If the request is
// refused, the user restarts later.
void restartComputer();
