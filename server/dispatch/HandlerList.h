// The list of registered request handlers, base of the dispatcher.
#pragma once

#include <array>
#include <cstdint>
#include <string>

class HttpRequest;
class HttpRequestHandler;

class HandlerList {
 public:
  HandlerList() = default;
  virtual ~HandlerList() = default;
  // True when a handler answered the request.
  virtual bool Dispatch(const std::string& target, HttpRequest& request) = 0;

 protected:
  std::int32_t count_ = 0;
  std::int32_t capacity_ = 3;
  std::array<HttpRequestHandler*, 3> handlers_{};  // not owned
};
