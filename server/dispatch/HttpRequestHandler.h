// The base of the request handlers, with the two form-filling functions
// that write the current query back into a form template.
#pragma once

#include <string>

#include "server/http/HttpRequest.h"

class ZanduDispatcher;

class HttpRequestHandler {
 public:
  virtual ~HttpRequestHandler() = default;
  // Keeps the dispatcher; handlers may override it to start their own work.
  virtual void SetDispatcher(ZanduDispatcher* dispatcher) { dispatcher_ = dispatcher; }
  virtual const char* GetName() const = 0;
  // Answers the request completely through the interface.
  virtual void HandleRequest(HttpRequest& request) = 0;

  // Writes value="..." (HTML-escaped) into the first tag holding name="<name>".
  // A null name or value gives an unchanged copy.
  static std::string insertValue(const std::string& text, const char* name, const char* value);
  // Marks the options of the select list name="<name>" whose tag contains
  // value as selected and unmarks the others. A null name or value gives an
  // unchanged copy.
  static std::string selectOption(const std::string& text, const char* name, const char* value);

 protected:
  ZanduDispatcher* dispatcher_ = nullptr;
};
