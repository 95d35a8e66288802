/*
 * Keeps the single AppState of the process in a function-local static. It is created on the first
 * call, and every caller shares it.
 */
#include "server/shell/AppState.h"

AppState& TheAppState() {
  static AppState state;
  return state;
}
