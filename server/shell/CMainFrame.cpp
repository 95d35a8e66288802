#include "server/shell/CMainFrame.h"

#include <chrono>

#include "platform/MessageBox.h"
#include "server/http/CWebDoc.h"
#include "server/shell/AppState.h"
#include "server/shell/CServerApp.h"
#include "server/shell/CTrayIcon.h"
#include "server/shell/ServerSettings.h"

namespace {

constexpr const char* kTrayTooltip = "Docuvelle";
constexpr const char* kHiddenMessage =
    "'Docuvelle' is accessible by right clicking on the Docuvelle icon in the system tray.";

}  // namespace

CMainFrame::CMainFrame(CWebDoc* document)
    : document_(document), timer_(platform::MessageLoop::Instance().Context()) {}

CMainFrame::~CMainFrame() {
  timer_.Stop();
  tray_.reset();
}

bool CMainFrame::OnCreate() {
  // The status bar of the frame has nothing to show on a headless target.
  tray_ = std::make_unique<CTrayIcon>(this, kMsgTrayNotify, kTrayTooltip);
  tray_->SetIcon(CTrayIcon::kIdleIcon);
  StartSweepTimer(Settings().SweepPeriod);
  return true;
}

void CMainFrame::StartSweepTimer(int seconds) {
  timerPeriod_ = seconds;
  timer_.Start(std::chrono::seconds(seconds), [this] { OnTimer(kSweepTimer); });
}

void CMainFrame::OnClose() {
  if (!TheAppState().allowClose) {
    // Closing only hides the window; the program ends through Exit.
    hidden_ = true;
    platform::ServerMessageBox(kHiddenMessage);
    return;
  }
  timer_.Stop();
  tray_.reset();
  if (document_ != nullptr) document_->OnCloseDocument();
}

void CMainFrame::WindowProc(unsigned message, std::intptr_t lParam) {
  switch (message) {
    case kMsgBusy:
      UpdateTrayIcon(true);
      break;
    case kMsgKillSocket:
      OnMsgKillSocket(reinterpret_cast<CClient*>(lParam));
      break;
    case kMsgTrayNotify:
      OnTrayNotify(static_cast<unsigned>(lParam));
      break;
    case kMsgReopenAccessLog:
      if (document_ != nullptr) document_->ReopenAccessLog();
      break;
    default:
      break;
  }
}

void CMainFrame::OnTimer(unsigned id) {
  if (!TheAppState().serverRunning) return;
  if (id != kSweepTimer) return;
  if (Settings().SweepPeriod != timerPeriod_) StartSweepTimer(Settings().SweepPeriod);
  if (document_ == nullptr) return;
  document_->CheckIdle();
  UpdateTrayIcon(document_->HasClients());
}

void CMainFrame::OnMsgKillSocket(CClient* client) {
  if (document_ == nullptr) return;
  document_->Verbose("   MainFrame::OnMsgKillSocket() ->");
  document_->KillFinishedSocket(client);
  UpdateTrayIcon(document_->HasClients());
}

void CMainFrame::OnTrayNotify(unsigned mouseMessage) {
  switch (mouseMessage) {
    case kLeftDoubleClick:
      if (hidden_) OnCommand(kCmdRestore);
      break;
    case kRightButtonDown:
      // The popup menu (About, View Log, Exit) has no screen to appear on;
      // its commands stay reachable as OnCommand and the Exit signals.
      break;
    default:
      break;
  }
}

void CMainFrame::OnCommand(unsigned command) {
  switch (command) {
    case kCmdRestore:
      hidden_ = false;
      break;
    case kCmdAbout:
      // A headless server has no desktop to show the About box on.
      break;
    case kCmdClearStatus:
      if (document_ != nullptr) document_->ClearStatusWindow();
      break;
    case kCmdNothing:
      break;
    default:
      // Commands the window does not handle go on to the application
      // object (Exit, About Docuvelle, View Log), as menu commands do.
      if (CServerApp* app = TheServerApp()) app->OnCommand(command);
      break;
  }
}

void CMainFrame::UpdateTrayIcon(bool busy) {
  if (!tray_) return;
  if (Settings().TrayActivity) {
    tray_->SetIcon(busy ? CTrayIcon::kBusyIcon : CTrayIcon::kIdleIcon);
  } else {
    tray_->SetIcon(CTrayIcon::kApplicationIcon);
  }
}
