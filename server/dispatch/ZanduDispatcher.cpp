#include "server/dispatch/ZanduDispatcher.h"

#include "server/dispatch/HttpRequestIndexerHandler.h"
#include "server/shell/ServerSettings.h"

// (placeholder until the dispatcher is written: opens nothing, routes nothing)
ZanduDispatcher::ZanduDispatcher() : dataFolder_(Settings().DataPath) {}
ZanduDispatcher::~ZanduDispatcher() = default;
bool ZanduDispatcher::Dispatch(const std::string&, HttpRequest&) { return false; }
std::optional<std::string> ZanduDispatcher::GetDocumentPath(int) { return std::nullopt; }
std::optional<std::string> ZanduDispatcher::GetDocumentPath(const std::string&) { return std::nullopt; }
bool ZanduDispatcher::Init() { return true; }
void ZanduDispatcher::Push(HttpRequestHandler*) {}
