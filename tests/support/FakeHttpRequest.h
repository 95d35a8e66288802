// For the handlers' and the dispatcher's tests: a request with the target,
// parameters and body a test gives it, that records every reply operation
// and lets each of them fail.
#pragma once

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "server/http/HttpRequest.h"
#include "tests/support/TestSupport.h"

class FakeHttpRequest : public HttpRequest {
 public:
  // Parameter names compare without regard to case, as a real request's do.
  struct NameOrder {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const {
      return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](unsigned char x, unsigned char y) {
        return std::tolower(x) < std::tolower(y);
      });
    }
  };

  // A search request unless the test names another target.
  explicit FakeHttpRequest(std::string target = "/searcher?") : url(std::move(target)) {}
  virtual ~FakeHttpRequest() = default;

  FakeHttpRequest& Param(const std::string& name, const std::string& value) {
    params[name] = value;
    return *this;
  }

  // What the request carries.
  std::string url;
  std::map<std::string, std::string, NameOrder> params;
  std::optional<std::string> body;  // none: no Content-length was read

  // How the sends fare.
  bool headerSucceeds = true;
  bool dataSucceeds = true;
  std::size_t failingDataCall = 0;  // the SendData call (counted from 1) that fails; 0: none
  bool fileSucceeds = true;

  // What the handler sent.
  std::vector<int> cannedCodes;
  std::vector<std::string> headers;  // "<code> <extension>" per SendReplyHeader
  int replyCode = 0;                 // of the last SendReplyHeader
  std::string replyExtension;
  std::vector<std::string> data;  // every SendData text, failed ones too
  std::string sentData;           // the SendData texts that succeeded, joined
  std::vector<std::string> sentFiles;
  std::vector<std::string> inlineNames;
  std::vector<std::string> sentContents;  // the file's bytes when it was sent

  bool IsHandlerName(std::string_view) const override { return true; }
  const char* GetBody() const override { return body ? body->data() : nullptr; }
  int GetContentLength() const override { return body ? static_cast<int>(body->size()) : -1; }
  const std::string* GetParam(std::string_view name) const override {
    auto found = params.find(name);
    return found == params.end() ? nullptr : &found->second;
  }
  const std::string& GetURL() const override { return url; }
  bool SendCannedMsg(int code, const std::string& = std::string()) override {
    cannedCodes.push_back(code);
    return true;
  }
  bool SendReplyHeader(int code, const std::string& extension) override {
    headers.push_back(std::to_string(code) + " " + extension);
    replyCode = code;
    replyExtension = extension;
    return headerSucceeds;
  }
  bool SendData(std::string_view text) override {
    data.emplace_back(text);
    const bool succeeds = dataSucceeds && data.size() != failingDataCall;
    if (succeeds) sentData += text;
    return succeeds;
  }
  bool SendOK() override { return true; }
  // The continuation runs the rest of the reply at once, on this request.
  Continuation Defer() override {
    return [this](const Finish& finish) { finish(*this); };
  }
  bool SendFile(const std::string& path, const std::string& inlineName = std::string()) override {
    sentFiles.push_back(path);
    inlineNames.push_back(inlineName);
    sentContents.push_back(testsupport::ReadFile(path));
    return fileSucceeds;
  }

  // Everything sent with SendData after the header end.
  std::string Page() const {
    std::string page;
    for (std::size_t i = 1; i < data.size(); ++i) page += data[i];
    return page;
  }
};
