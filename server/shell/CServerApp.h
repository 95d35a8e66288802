// The application object: start-up in its documented order, the Exit
// command's shutdown, and ownership of the dispatcher, the server document
// and the main window.
#pragma once

#include <memory>
#include <string>
#include <vector>

class ZanduDispatcher;
class CWebDoc;
class CMainFrame;

class CServerApp {
 public:
  CServerApp();  // logs the banner
  ~CServerApp();

  // Start-up; false ends the process.
  bool InitInstance(const std::vector<std::string>& args);
  // Runs the message loop until Exit; returns the process's exit status.
  int Run();
  // The Exit command.
  void OnAppExit();
};
