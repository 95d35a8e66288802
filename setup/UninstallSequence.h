// The removal: makes sure the server is not running, then deletes the
// recorded files, the registry keys and the shortcuts. The data folder,
// the folders the installation made and the interpreter library in the
// system folder stay.
#pragma once

void runUninstall();
