#include "server/http/RequestReader.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>
#include <optional>

#include "server/http/Base64Decode.h"
#include "server/http/HttpMethod.h"

namespace {

// The blank line that ends the headers: "\r\n\r\n", or the bare line feeds
// that some clients send ("\n\n", also mixed with "\r\n").
struct HeadersEnd {
  std::size_t at;     // where the line end before the blank line begins
  std::size_t after;  // the first byte after the blank line
};

std::optional<HeadersEnd> FindHeadersEnd(std::string_view text, std::size_t from) {
  for (std::size_t i = text.find('\n', from); i != std::string_view::npos; i = text.find('\n', i + 1)) {
    const std::size_t at = i > 0 && text[i - 1] == '\r' ? i - 1 : i;
    if (i + 1 < text.size() && text[i + 1] == '\n') return HeadersEnd{at, i + 2};
    if (i + 2 < text.size() && text[i + 1] == '\r' && text[i + 2] == '\n') return HeadersEnd{at, i + 3};
  }
  return std::nullopt;
}

// The bytes before the search position that may begin a blank line.
constexpr std::size_t kHeadersEndKept = 3;

bool IsSeparator(char c) { return c == ' ' || c == '\r' || c == '\n'; }

// Splits text into tokens separated by runs of blanks, carriage returns
// and line feeds.
class Tokens {
 public:
  explicit Tokens(std::string_view text) : rest_(text) {}
  std::optional<std::string_view> Next() {
    std::size_t start = 0;
    while (start < rest_.size() && IsSeparator(rest_[start])) ++start;
    if (start == rest_.size()) return std::nullopt;
    std::size_t end = start;
    while (end < rest_.size() && !IsSeparator(rest_[end])) ++end;
    std::string_view token = rest_.substr(start, end - start);
    rest_.remove_prefix(end);
    return token;
  }

 private:
  std::string_view rest_;
};

bool EqualsIgnoringCase(std::string_view token, const char* word) {
  return token.size() == std::strlen(word) && ::strncasecmp(token.data(), word, token.size()) == 0;
}

// A value of decimal digits only that fits a 32-bit signed number.
std::optional<int> ContentLengthValue(std::string_view token) {
  long long value = 0;
  for (char c : token) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    if (value > INT_MAX) return std::nullopt;
  }
  return static_cast<int>(value);
}

// True when a header line is "Expect: 100-continue" (any letter case): the
// client waits for an interim answer before it sends the body.
bool AsksToContinue(std::string_view headers) {
  constexpr std::string_view kName = "\nexpect:";
  for (std::size_t at = 0; at + kName.size() <= headers.size(); ++at) {
    if (::strncasecmp(headers.data() + at, kName.data(), kName.size()) != 0) continue;
    std::size_t value = at + kName.size();
    while (value < headers.size() && (headers[value] == ' ' || headers[value] == '\t')) ++value;
    constexpr std::string_view kContinue = "100-continue";
    return headers.size() - value >= kContinue.size() &&
           ::strncasecmp(headers.data() + value, kContinue.data(), kContinue.size()) == 0;
  }
  return false;
}

}  // namespace

// The buffer doubles as bytes arrive, but never beyond the whole request
// once its length is known: a 64 MiB upload takes 64 MiB, not 128, and a
// client that only announces a length makes the server hold nothing.
std::size_t RequestReader::HeldAfter(std::size_t count) const {
  const std::size_t needed = received_ + count + 1;
  if (buffer_.capacity() >= needed) return buffer_.capacity();
  std::size_t capacity = std::max(needed, 2 * buffer_.capacity());
  if (headersEndKnown_ && contentLength_ >= 0) {
    capacity = std::min(capacity, std::max(needed, bodyOffset_ + static_cast<std::size_t>(contentLength_) + 1));
  }
  return capacity;
}

void RequestReader::Append(const char* data, std::size_t count) {
  if (count == 0) return;
  const std::size_t needed = received_ + count + 1;
  buffer_.reserve(HeldAfter(count));
  buffer_.resize(needed);
  std::memcpy(buffer_.data() + received_, data, count);
  received_ += count;
  buffer_[received_] = '\0';
  hasBuffer_ = true;
}

void RequestReader::Release() {
  std::vector<char>().swap(buffer_);
  hasBuffer_ = false;
}

const char* RequestReader::Body() const {
  if (!hasBuffer_ || contentLength_ < 0) return nullptr;
  return buffer_.data() + bodyOffset_;
}

RequestReader::Progress RequestReader::Examine() {
  if (!hasBuffer_) return Progress::kIncomplete;
  if (headersEndKnown_) {
    return contentLength_ >= 0 ? BodyProgress() : Progress::kComplete;
  }
  // Only the newly arrived bytes (and the few before them that may begin
  // the blank line) are searched, so a request trickling in byte by byte
  // costs linear, not quadratic, time.
  std::string_view received(buffer_.data(), received_);
  const std::optional<HeadersEnd> headersEnd = FindHeadersEnd(received, headersSearchFrom_);
  if (!headersEnd) {
    if (received_ > headerLimit_) return Progress::kTooLarge;
    headersSearchFrom_ = received_ > kHeadersEndKept ? received_ - kHeadersEndKept : 0;
    return Progress::kIncomplete;
  }
  if (headersEnd->at > headerLimit_) return Progress::kTooLarge;
  headersEndKnown_ = true;
  headersEndOffset_ = headersEnd->at;
  headersAfterOffset_ = headersEnd->after;
  expectsContinue_ = AsksToContinue(received.substr(0, headersEnd->at));
  return ScanHeaders();
}

bool RequestReader::EndsAtLastByte() const {
  if (!headersEndKnown_) return false;
  if (contentLength_ < 0) return headersAfterOffset_ == received_;
  return bodyOffset_ + static_cast<std::size_t>(contentLength_) == received_;
}

RequestReader::Progress RequestReader::BodyProgress() const {
  const std::size_t needed = bodyOffset_ + static_cast<std::size_t>(contentLength_);
  if (needed > limit_) return Progress::kTooLarge;
  return received_ >= needed ? Progress::kComplete : Progress::kIncomplete;
}

RequestReader::Progress RequestReader::ScanHeaders() {
  // The text ends at the first NUL, as a C string would; it runs on past
  // the headers into whatever body bytes have arrived.
  std::string_view text(buffer_.data(), std::strlen(buffer_.data()));
  std::size_t first = 0;
  while (first < text.size() && !std::isalpha(static_cast<unsigned char>(text[first]))) ++first;
  Tokens tokens(text.substr(first));

  auto method = tokens.Next();
  if (!method) return Progress::kComplete;
  method_ = MethodCode(*method);

  auto target = tokens.Next();
  if (!target) return Progress::kComplete;
  target_ = std::string(*target);
  requestLineSeen_ = true;

  // The protocol version comes first and simply matches nothing.
  auto token = tokens.Next();
  while (token) {
    if (EqualsIgnoringCase(*token, "Authorization:")) {
      auto scheme = tokens.Next();
      if (!scheme || !EqualsIgnoringCase(*scheme, "Basic")) return Progress::kComplete;
      auto credentials = tokens.Next();
      if (!credentials || !ReadCredentials(*credentials)) return Progress::kComplete;
    } else if (EqualsIgnoringCase(*token, "Content-length:")) {
      auto value = tokens.Next();
      if (!value) return Progress::kComplete;
      auto length = ContentLengthValue(*value);
      if (!length) return Progress::kComplete;
      contentLength_ = *length;
      bodyOffset_ = headersAfterOffset_;
      return BodyProgress();
    }
    token = tokens.Next();
  }
  return Progress::kComplete;
}

bool RequestReader::ReadCredentials(std::string_view token) {
  auto decoded = Base64Decode(token);
  if (!decoded) return false;
  // The decoded text ends at its first NUL, as a C string would.
  std::string text = decoded->substr(0, decoded->find('\0'));
  const std::size_t colon = text.find(':');
  if (colon == std::string::npos) return false;
  user_ = text.substr(0, colon);
  password_ = text.substr(colon + 1);
  return true;
}
