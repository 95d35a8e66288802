// The search handler "searcher": the search form, searches and document views.
#pragma once

#include "server/dispatch/HttpRequestHandler.h"

class HttpRequestSearchHandler : public HttpRequestHandler {
 public:
  HttpRequestSearchHandler();
  ~HttpRequestSearchHandler() override;
  const char* GetName() const override { return "searcher"; }
  void HandleRequest(HttpRequest& request) override;
};
