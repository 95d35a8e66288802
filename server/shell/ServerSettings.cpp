#include "server/shell/ServerSettings.h"

ServerSettings& Settings() {
  static ServerSettings settings;
  return settings;
}

#include "server/shell/AppState.h"

AppState& TheAppState() {
  static AppState state;
  return state;
}
