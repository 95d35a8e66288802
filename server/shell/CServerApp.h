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
  // Menu commands the application object handles.
  static constexpr unsigned kAppAbout = 57664;
  static constexpr unsigned kAppExit = 57665;
  static constexpr unsigned kViewLog = 32780;

  CServerApp();  // logs the banner
  ~CServerApp();
  CServerApp(const CServerApp&) = delete;
  CServerApp& operator=(const CServerApp&) = delete;

  // Start-up; false ends the process.
  bool InitInstance(const std::vector<std::string>& args);
  // Runs the message loop until Exit; returns the process's exit status.
  int Run();
  // The Exit command: the dispatcher goes first (it waits for the indexer),
  // then the main window closes the document, then the loop ends.
  void OnAppExit();
  // A menu command routed to the application object; false when it is not
  // one of its commands.
  bool OnCommand(unsigned command);

  ZanduDispatcher* Dispatcher() const { return dispatcher_.get(); }
  CWebDoc* Document() const { return document_.get(); }
  CMainFrame* MainFrame() const { return mainFrame_.get(); }

 private:
  bool InitSockets();
  bool LoadSettings();
  // True when the command line gave the port.
  bool ParseCommandLine(const std::vector<std::string>& args);
  bool CheckSettings(bool portFromCommandLine);
  bool CreateDispatcher();
  void PrepareTrayMode();
  bool OpenNewDocument();
  void CompleteFirstStart();
  void DestroyMainWindow();

  std::unique_ptr<ZanduDispatcher> dispatcher_;
  std::unique_ptr<CWebDoc> document_;
  std::unique_ptr<CMainFrame> mainFrame_;
  bool exiting_ = false;
};

// The application object of this process, or null outside its lifetime
// (the main window routes the menu commands it does not handle here).
CServerApp* TheServerApp();
