// The list of registered request handlers, base of the dispatcher. A
// request goes to a handler when the handler's name followed by "?" occurs
// anywhere in the request target (handlers tried in registration order),
// or, for the one view handler, when the first occurrence of its name is
// followed by "_" (the document view requests).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "server/http/RequestRouter.h"

class HttpRequestHandler;
class ZanduDispatcher;

class HandlerList : public RequestRouter {
 public:
  HandlerList(const HandlerList&) = delete;
  HandlerList& operator=(const HandlerList&) = delete;

  // Looks at nothing but the target (query string included).
  bool Dispatch(const std::string& target, HttpRequest& request) override;

 protected:
  // owner: the dispatcher the registered handlers are attached to.
  explicit HandlerList(ZanduDispatcher* owner) : owner_(owner) {}

  // Stores the handler (not owned) in the next free slot, then attaches
  // it to the owner. At most three handlers; a fourth is refused (logged).
  void Push(HttpRequestHandler* handler);
  // The handler that also takes "<name>_" targets; none by default.
  void SetViewHandler(HttpRequestHandler* handler) { viewHandler_ = handler; }

 private:
  HttpRequestHandler* FindByNameAndQuestionMark(std::string_view target) const;
  bool IsViewRequest(std::string_view target) const;

  ZanduDispatcher* owner_;
  std::int32_t count_ = 0;
  std::int32_t capacity_ = 3;
  std::array<HttpRequestHandler*, 3> handlers_{};
  HttpRequestHandler* viewHandler_ = nullptr;
};
