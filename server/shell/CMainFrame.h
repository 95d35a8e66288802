// The main window: target of the program's own window messages (busy,
// kill-socket, tray callback, reopen the access log), owner of the tray
// icon and of the connection sweep timer.
#pragma once

#include <memory>

#include "platform/MessageLoop.h"

class CWebDoc;
class CTrayIcon;

class CMainFrame : public platform::Window {
 public:
  explicit CMainFrame(CWebDoc* document);
  ~CMainFrame() override;

  // Adds the tray icon (idle) and starts the sweep timer; false on failure.
  bool OnCreate();
  // With allowClose: stops the timer, removes the tray icon and closes the
  // document. Without: hides the window and says where the program went.
  void OnClose();

  void WindowProc(unsigned message, std::intptr_t lParam) override;

  CTrayIcon* Tray() const { return tray_.get(); }

 private:
  CWebDoc* document_;
  std::unique_ptr<CTrayIcon> tray_;
};
