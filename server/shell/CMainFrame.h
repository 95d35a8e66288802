// The main window: target of the program's own window messages (busy,
// kill-socket, tray callback, reopen the access log), owner of the tray
// icon and of the connection sweep timer. Nobody needs to look at it; on
// this headless target it is never drawn.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/MessageLoop.h"
#include "server/shell/WindowMessages.h"

class CClient;
class CWebDoc;
class CTrayIcon;

class CMainFrame : public platform::Window {
 public:
  static constexpr unsigned kSweepTimer = 1;

  // Mouse messages of the tray callback.
  static constexpr unsigned kLeftDoubleClick = 0x203;
  static constexpr unsigned kRightButtonDown = 0x204;

  // Commands the main window handles.
  static constexpr unsigned kCmdAbout = 32779;
  static constexpr unsigned kCmdRestore = 31778;
  static constexpr unsigned kCmdNothing = 31774;  // Ctrl+P
  static constexpr unsigned kCmdClearStatus = 31775;  // Ctrl+Y, handled by the document

  explicit CMainFrame(CWebDoc* document);
  ~CMainFrame() override;

  // Adds the tray icon (idle) and starts the sweep timer; false on failure.
  bool OnCreate();
  // With allowClose: stops the timer, removes the tray icon and closes the
  // document. Without: hides the window and says where the program went.
  void OnClose();

  void WindowProc(unsigned message, std::intptr_t lParam) override;
  void OnTimer(unsigned id);
  void OnMsgKillSocket(CClient* client);
  void OnTrayNotify(unsigned mouseMessage);
  void OnCommand(unsigned command);
  // Idle icon, or busy while requests are under way (application icon when
  // tray activity is off).
  void UpdateTrayIcon(bool busy);

  CTrayIcon* Tray() const { return tray_.get(); }
  bool Hidden() const { return hidden_; }
  int TimerPeriod() const { return timerPeriod_; }
  bool TimerRunning() const { return timer_.Running(); }

 private:
  void StartSweepTimer(int seconds);

  CWebDoc* document_;
  std::unique_ptr<CTrayIcon> tray_;
  bool hidden_ = false;
  int timerPeriod_ = 0;
  platform::WindowTimer timer_;
};
