#include "server/shell/CMainFrame.h"

#include "server/http/CWebDoc.h"
#include "server/shell/CTrayIcon.h"

// (placeholder until the main window is written)
CMainFrame::CMainFrame(CWebDoc* document) : document_(document) {}
CMainFrame::~CMainFrame() = default;
bool CMainFrame::OnCreate() { return true; }
void CMainFrame::OnClose() { if (document_) document_->OnCloseDocument(); }
void CMainFrame::WindowProc(unsigned, std::intptr_t) {}
