/*
 * Function-local static: built on the first call and shared by every caller.
 */
#include "setup/SetupGlobals.h"

SetupGlobals& Globals() {
  static SetupGlobals globals;
  return globals;
}
