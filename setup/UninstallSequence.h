// The removal: makes sure the server is not running, then deletes the
// recorded files, the registry keys and the shortcuts. The data folder and
// the folders the installation made stay. What an earlier installer copied
// of the interpreter outside the main folder goes too
// (EarlierInterpreterCopy.h).
#pragma once

#include "setup/ExitStatus.h"

ExitStatus runUninstall();
