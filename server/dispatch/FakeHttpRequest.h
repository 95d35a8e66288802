// For the dispatcher's and the handlers' tests: a request with the target,
// parameters and body a test gives it, that records what the handler sends.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/http/HttpRequest.h"

class FakeHttpRequest : public HttpRequest {
 public:
  FakeHttpRequest() = default;
  virtual ~FakeHttpRequest() = default;

  // What the request carries.
  std::string url;
  std::map<std::string, std::string> params;
  std::optional<std::string> body;  // none: no Content-length was read

  // How the sends fare.
  bool replyHeaderSucceeds = true;
  bool dataSucceeds = true;

  // What the handler sent.
  std::vector<int> cannedCodes;
  int replyCode = 0;
  std::string replyExtension;
  std::string sentData;

  bool IsHandlerName(std::string_view) const override { return false; }
  const char* GetBody() const override { return body ? body->data() : nullptr; }
  int GetContentLength() const override { return body ? static_cast<int>(body->size()) : -1; }
  const std::string* GetParam(std::string_view name) const override {
    auto found = params.find(std::string(name));
    return found == params.end() ? nullptr : &found->second;
  }
  const std::string& GetURL() const override { return url; }
  bool SendCannedMsg(int code, const std::string& = std::string()) override {
    cannedCodes.push_back(code);
    return true;
  }
  bool SendReplyHeader(int code, const std::string& extension) override {
    replyCode = code;
    replyExtension = extension;
    return replyHeaderSucceeds;
  }
  bool SendData(std::string_view text) override {
    if (dataSucceeds) sentData += text;
    return dataSucceeds;
  }
  bool SendOK() override { return true; }
  // The continuation runs the rest of the reply at once, on this request.
  Continuation Defer() override {
    return [this](const Finish& finish) { finish(*this); };
  }
  bool SendFile(const std::string&, const std::string& = std::string()) override { return true; }
};
