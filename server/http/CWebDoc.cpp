#include "server/http/CWebDoc.h"

// (placeholder until the HTTP server is written: listens nowhere)
class CListen {};
class CClient {};

CWebDoc::CWebDoc(HandlerList* dispatcher) : dispatcher_(dispatcher) {}
CWebDoc::~CWebDoc() = default;
bool CWebDoc::OnNewDocument() { return true; }
void CWebDoc::OnCloseDocument() {}
void CWebDoc::OnAccept() {}
void CWebDoc::CheckIdle() {}
void CWebDoc::KillSocket(CClient*) {}
void CWebDoc::ReopenAccessLog() {}
