// The application object's run flags, which the server document and the
// main window read and set while the application runs.
#pragma once

struct AppState {
  // True: closing the main window ends the program; false: it only hides it.
  bool allowClose = true;
  // False until the listening socket listens; the sweep does nothing before.
  bool serverRunning = false;
};

AppState& TheAppState();
