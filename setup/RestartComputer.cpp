#include "setup/RestartComputer.h"

#include "platform/Shell.h"

void restartComputer() {
  // Whoever may ask the init system for a reboot needs no extra privilege
  // switched on first, so the request is all there is to do.
  platform::RequestRestart();
}
