#include "server/shell/CServerApp.h"

// (placeholder: start-up and shutdown are written with the server skeleton)
CServerApp::CServerApp() = default;
CServerApp::~CServerApp() = default;
bool CServerApp::InitInstance(const std::vector<std::string>&) { return false; }
int CServerApp::Run() { return 0; }
void CServerApp::OnAppExit() {}
