// A request for the tests of the search handler: parameters and target set
// by the test, every reply operation recorded, each one able to fail.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "server/dispatch/PageText.h"
#include "server/http/HttpRequest.h"
#include "tests/support/TestSupport.h"

class RecordingRequest final : public HttpRequest {
 public:
  explicit RecordingRequest(std::string url = "/searcher?") : url_(std::move(url)) {}

  RecordingRequest& Param(const std::string& name, const std::string& value) {
    params_[LowerAscii(name)] = value;
    return *this;
  }

  bool IsHandlerName(std::string_view) const override { return true; }
  const char* GetBody() const override { return nullptr; }
  int GetContentLength() const override { return -1; }
  const std::string* GetParam(std::string_view name) const override {
    auto found = params_.find(LowerAscii(name));
    return found == params_.end() ? nullptr : &found->second;
  }
  const std::string& GetURL() const override { return url_; }
  bool SendCannedMsg(int code, const std::string& = std::string()) override {
    cannedCodes.push_back(code);
    return true;
  }
  bool SendReplyHeader(int code, const std::string& extension) override {
    headers.push_back(std::to_string(code) + " " + extension);
    return headerSucceeds;
  }
  bool SendData(std::string_view text) override {
    data.emplace_back(text);
    return data.size() != failingDataCall;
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

  bool headerSucceeds = true;
  std::size_t failingDataCall = 0;  // the SendData call (counted from 1) that fails; 0: none
  bool fileSucceeds = true;

  std::vector<std::string> headers;
  std::vector<std::string> data;
  std::vector<int> cannedCodes;
  std::vector<std::string> sentFiles;
  std::vector<std::string> inlineNames;
  std::vector<std::string> sentContents;  // the file's bytes when it was sent

 private:
  std::string url_;
  std::map<std::string, std::string> params_;
};
