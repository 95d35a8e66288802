// The interface through which request handlers see one request and answer
// it. It is valid only while the dispatcher's call runs. Operations are in
// the order of the interface's table.
#pragma once

#include <functional>
#include <string>
#include <string_view>

class HttpRequest {
 public:
  // The target's part before "?" (without one leading separator) equals name.
  virtual bool IsHandlerName(std::string_view name) const = 0;
  // The body: points into the receive buffer; null when no Content-length was read.
  virtual const char* GetBody() const = 0;
  // The Content-length; -1 when none was read.
  virtual int GetContentLength() const = 0;
  // The decoded value of the first query parameter of that name (names
  // compared in lower case); null when absent.
  virtual const std::string* GetParam(std::string_view name) const = 0;
  // The request target as received.
  virtual const std::string& GetURL() const = 0;
  // A complete reply with a canned page; text is the argument of the 404
  // and 405 pages. Marks the connection for closing.
  virtual bool SendCannedMsg(int code, const std::string& text = std::string()) = 0;
  // Status line and general header lines; the caller ends the header block.
  virtual bool SendReplyHeader(int code, const std::string& extension) = 0;
  // Sends the text completely.
  virtual bool SendData(std::string_view text) = 0;
  virtual bool SendOK() = 0;
  // A complete reply with the content of a file; with an inline name the
  // browser shows it under that name ("Content-Disposition: inline") and
  // saves it so.
  virtual bool SendFile(const std::string& path, const std::string& inlineName = std::string()) = 0;

  // For a reply that comes later (a conversion running elsewhere): the
  // handler returns at once and the connection stays open. Calling the
  // returned continuation with a function runs that function with this
  // request, to send the rest of the reply, which then goes out as usual;
  // once the connection is gone (its peer left, the sweep closed it) the
  // continuation does nothing. It must be called on the loop thread, once.
  using Finish = std::function<void(HttpRequest&)>;
  using Continuation = std::function<void(const Finish&)>;
  virtual Continuation Defer() = 0;

 protected:
  ~HttpRequest() = default;
};
