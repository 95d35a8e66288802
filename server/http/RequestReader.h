// Collects the bytes of one request as they arrive and decides when the
// request is complete: at the blank line after the headers (lines may end
// with a bare line feed), or, with a Content-length, when that many body
// bytes have arrived. It reads only what the server needs: method, target,
// Basic credentials, Content-length, and whether the client waits for
// "100 Continue".
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class RequestReader {
 public:
  enum class Progress {
    kIncomplete,  // wait for more bytes
    kComplete,    // the request is complete, or reading it has ended
    kTooLarge,    // the request would pass the buffer or the header limit
    kBusy,        // the server holds too much for all connections together
  };

  // What one request may buffer: large enough for big PostScript documents,
  // small enough that one client cannot exhaust the server's memory.
  static constexpr std::size_t kDefaultLimit = 64u * 1024u * 1024u;

  // The request line and header lines may take at most this much.
  static constexpr std::size_t kDefaultHeaderLimit = 64u * 1024u;

  explicit RequestReader(std::size_t limit = kDefaultLimit, std::size_t headerLimit = kDefaultHeaderLimit)
      : limit_(limit), headerLimit_(headerLimit) {}

  // True when count more bytes stay within the limit.
  bool Fits(std::size_t count) const { return received_ + count <= limit_; }
  void Append(const char* data, std::size_t count);
  // Looks at what has arrived so far.
  Progress Examine();
  // Frees the buffer (the body is gone with it); the fields read stay.
  void Release();

  bool HasBuffer() const { return hasBuffer_; }
  // The memory the buffer takes now.
  std::size_t Held() const { return buffer_.capacity(); }
  // What Held() will be once count more bytes are appended.
  std::size_t HeldAfter(std::size_t count) const;
  std::size_t Received() const { return received_; }
  int Method() const { return method_; }
  bool RequestLineSeen() const { return requestLineSeen_; }
  const std::string& Target() const { return target_; }
  const std::string& User() const { return user_; }
  const std::string& Password() const { return password_; }
  int ContentLength() const { return contentLength_; }
  // True once the headers are in and ask for "100 Continue" before the body.
  bool ExpectsContinue() const { return expectsContinue_; }
  // True when the complete request ended with the last byte received:
  // nothing beyond it has arrived.
  bool EndsAtLastByte() const;
  // The body's first byte in the buffer; null without Content-length or buffer.
  const char* Body() const;

 private:
  Progress ScanHeaders();
  bool ReadCredentials(std::string_view token);
  Progress BodyProgress() const;

  std::size_t limit_;
  std::size_t headerLimit_;
  std::vector<char> buffer_;  // everything received, followed by a NUL
  bool hasBuffer_ = false;
  std::size_t received_ = 0;
  bool headersEndKnown_ = false;
  std::size_t headersEndOffset_ = 0;
  std::size_t headersAfterOffset_ = 0;  // the first byte after the blank line
  bool expectsContinue_ = false;
  std::size_t headersSearchFrom_ = 0;  // where the next search for the blank line starts
  std::size_t bodyOffset_ = 0;
  bool requestLineSeen_ = false;
  int method_ = 0;
  std::string target_;
  std::string user_;
  std::string password_;
  int contentLength_ = -1;
};
