/*
 * Routes a request target to one of up to three registered handlers whose name followed by "?"
 * occurs in it, tried in registration order, and otherwise to the view handler for "<name>_"
 * targets. Targets that match nothing return false.
 */
#include "server/dispatch/HandlerList.h"

#include "server/dispatch/HttpRequestHandler.h"
#include "server/shell/ServerLog.h"

void HandlerList::Push(HttpRequestHandler* handler) {
  if (count_ >= capacity_) {
    LogMessage(0, "HandlerList::Push() - no room for handler %s.", handler->GetName());
    return;
  }
  handlers_[static_cast<std::size_t>(count_++)] = handler;
  handler->SetDispatcher(owner_);
}

bool HandlerList::Dispatch(const std::string& targetString, HttpRequest& request) {
  // The target is matched as a terminated text, as the HTTP layer reads it.
  const std::string_view target(targetString.c_str());
  if (HttpRequestHandler* handler = FindByNameAndQuestionMark(target)) {
    handler->HandleRequest(request);
    return true;
  }
  if (IsViewRequest(target)) {
    viewHandler_->HandleRequest(request);
    return true;
  }
  return false;
}

HttpRequestHandler* HandlerList::FindByNameAndQuestionMark(std::string_view target) const {
  for (std::int32_t i = 0; i < count_; ++i) {
    HttpRequestHandler* handler = handlers_[static_cast<std::size_t>(i)];
    // This is a substring search, so "/xsearcher?start" also reaches searcher.
    if (target.find(std::string(handler->GetName()) + "?") != std::string_view::npos) return handler;
  }
  return nullptr;
}

// Only the first occurrence of the name counts.
bool HandlerList::IsViewRequest(std::string_view target) const {
  if (viewHandler_ == nullptr) return false;
  const std::string_view name = viewHandler_->GetName();
  std::size_t at = target.find(name);
  // The size check keeps the index in range when the name ends the target, as in "/searcher".
  return at != std::string_view::npos && at + name.size() < target.size() && target[at + name.size()] == '_';
}
