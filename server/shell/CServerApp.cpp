#include "server/shell/CServerApp.h"

#include "platform/MessageBox.h"
#include "platform/MessageLoop.h"
#include "platform/Socket.h"
#include "server/dispatch/ZanduDispatcher.h"
#include "server/http/CWebDoc.h"
#include "server/shell/AppState.h"
#include "server/shell/CMainFrame.h"
#include "server/shell/CServerCommandLineInfo.h"
#include "server/shell/ConfigStore.h"
#include "server/shell/ServerLog.h"
#include "server/shell/ServerSettings.h"
#include "server/shell/StartupChecks.h"
#include "server/shell/WindowMessages.h"

namespace {

constexpr const char* kVersion = "1.0";
constexpr const char* kBuild = "165";

CServerApp* theApp = nullptr;

}  // namespace

CServerApp* TheServerApp() { return theApp; }

CServerApp::CServerApp() {
  theApp = this;
  TheAppState().allowClose = true;
  // Stop requests are caught from the very start: one that arrives while
  // the server starts up is carried out as Exit once the loop runs, rather
  // than killing a half-started server. Once the banner is in the log, a
  // signal is always answered this way.
  platform::MessageLoop::Instance().HandleSignals(
      [this] { OnAppExit(); },
      [] { platform::MessageLoop::Instance().PostToMainWindow(kMsgReopenAccessLog, 0); });

  LogMessage(2, "--------------------------------- ");
  LogMessage(2, "----------------------------- Docuvelle Starting up");
  LogMessage(2, "---------------------------- Version %s, Build %s", kVersion, kBuild);
  LogMessage(2, "--------------------------------- ");
}

CServerApp::~CServerApp() {
  platform::MessageLoop::Instance().StopHandlingSignals();
  DestroyMainWindow();
  dispatcher_.reset();
  theApp = nullptr;
}

bool CServerApp::InitInstance(const std::vector<std::string>& args) {
  if (!InitSockets()) return false;
  if (!LoadSettings()) return false;
  bool portFromCommandLine = ParseCommandLine(args);
  if (!CheckSettings(portFromCommandLine)) return false;
  if (!CreateDispatcher()) return false;
  PrepareTrayMode();
  if (!OpenNewDocument()) return false;
  CompleteFirstStart();
  return true;
}

bool CServerApp::InitSockets() {
  // The sockets library needs no start-up here. What remains is the one
  // process-wide socket setting: a peer that goes away while we send must
  // give an error, not end the process with SIGPIPE.
  if (!platform::IgnoreBrokenConnections()) {
    platform::ServerMessageBox("Windows sockets initialization failed.");
    return false;
  }
  return true;
}

bool CServerApp::LoadSettings() {
  // A configuration file that cannot be read at all is reported once, with
  // its path and line, rather than as a failed open for every value.
  if (!CheckConfigFile()) {
    platform::ServerMessageBox("Initialisation failed, registry settings not able to be opened.");
    return false;
  }
  if (ReadSettings(Settings())) return true;
  LogMessage(0, "Registry settings not present, check installation.");
  platform::ServerMessageBox("Initialisation failed, registry settings not found.");
  return false;
}

bool CServerApp::ParseCommandLine(const std::vector<std::string>& args) {
  CServerCommandLineInfo commandLine(Settings());
  commandLine.ParseCommandLine(args);
  return commandLine.PortGiven();
}

bool CServerApp::CheckSettings(bool portFromCommandLine) {
  // Every problem is reported before start-up ends, so that one look at
  // the log shows all there is to correct. A server without its folders
  // would only answer 404 or fail each submission, so it does not start.
  bool portUsable = CheckPort(Settings().port, portFromCommandLine);
  bool foldersUsable = CheckFolders(Settings());
  if (portUsable && foldersUsable) return true;
  platform::ServerMessageBox("Initialisation failed.");
  return false;
}

bool CServerApp::CreateDispatcher() {
  dispatcher_ = std::make_unique<ZanduDispatcher>();
  if (dispatcher_->Init()) return true;
  dispatcher_.reset();
  platform::ServerMessageBox("Initialisation failed.");
  return false;
}

void CServerApp::PrepareTrayMode() {
  // The tray icon holds its three icons itself, and the document and the
  // main window are made directly below, so preparing for the tray is only
  // this: the server lives in the notification area, so closing the main
  // window hides it instead of ending the program.
  TheAppState().allowClose = false;
}

bool CServerApp::OpenNewDocument() {
  // The order of a new document: the document, then the main window (tray
  // icon, sweep timer), then the document's own start (access log, listener).
  document_ = std::make_unique<CWebDoc>(dispatcher_.get());
  mainFrame_ = std::make_unique<CMainFrame>(document_.get());
  bool created = mainFrame_->OnCreate();
  if (created) platform::MessageLoop::Instance().SetMainWindow(mainFrame_.get());
  if (created && document_->OnNewDocument()) return true;

  DestroyMainWindow();
  dispatcher_.reset();
  platform::ServerMessageBox("Initialisation failed, unable to process parameters.");
  return false;
}

void CServerApp::CompleteFirstStart() {
  if (!Settings().firstTimePresent) return;
  // A failed deletion is logged by the store and does not stop the server.
  RegDeleteSetting("firstTime");
  LogMessage(2, "Installation of Docuvelle successfully completed.");
}

void CServerApp::DestroyMainWindow() {
  platform::MessageLoop::Instance().SetMainWindow(nullptr);
  mainFrame_.reset();
  document_.reset();
}

int CServerApp::Run() {
  platform::MessageLoop::Instance().Run();
  DestroyMainWindow();
  return 0;
}

void CServerApp::OnAppExit() {
  if (exiting_) return;  // a second stop request while the first one closes
  exiting_ = true;
  // The dispatcher first: it stops the indexer thread and waits for it, so
  // no window or connection goes away under a document being indexed.
  dispatcher_.reset();
  TheAppState().allowClose = true;
  if (mainFrame_) mainFrame_->OnClose();
  platform::MessageLoop::Instance().SetMainWindow(nullptr);
  platform::MessageLoop::Instance().Quit();
}

bool CServerApp::OnCommand(unsigned command) {
  switch (command) {
    case kAppExit:
      OnAppExit();
      return true;
    case kAppAbout:
    case kViewLog:
      // A headless server has no desktop to show the About box on or to
      // open the log with; the log is "Docuvelle Log.txt" in the current
      // folder.
      return true;
    default:
      return false;
  }
}
