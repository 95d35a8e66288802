#include "server/search/HttpRequestSearchHandler.h"

// (placeholder until the search flows are written)
HttpRequestSearchHandler::HttpRequestSearchHandler() = default;
HttpRequestSearchHandler::~HttpRequestSearchHandler() = default;

void HttpRequestSearchHandler::HandleRequest(HttpRequest& request) { request.SendCannedMsg(400); }
