// What the connections hand a request to before they serve it from the web
// folder: the dispatcher, which sits above this layer and implements it.
#pragma once

#include <string>

class HttpRequest;

class RequestRouter {
 public:
  virtual ~RequestRouter() = default;

  // True when the request was answered; false leaves it to the HTTP layer.
  // target: the request target, query string included.
  virtual bool Dispatch(const std::string& target, HttpRequest& request) = 0;
};
