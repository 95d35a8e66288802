#include "server/http/ReplyQueue.h"

#include <algorithm>

#include "platform/Files.h"
#include "platform/Socket.h"

namespace {

// One sendfile call moves at most this much, so one big file cannot keep
// the loop away from the other connections for long.
constexpr std::size_t kFilePiece = 1 << 20;

}  // namespace

ReplyQueue::~ReplyQueue() {
  for (Item& item : items_) Drop(item);
}

void ReplyQueue::AddBytes(std::string_view bytes) {
  if (bytes.empty()) return;
  bufferedBytes_ += bytes.size();
  if (!items_.empty() && items_.back().kind == Kind::kBytes) {
    items_.back().bytes.append(bytes);
    return;
  }
  Item item;
  item.kind = Kind::kBytes;
  item.bytes.assign(bytes);
  items_.push_back(std::move(item));
}

void ReplyQueue::AddFile(int fd, std::int64_t size, std::function<void(std::int64_t)> sent) {
  Item item;
  item.kind = Kind::kFile;
  item.fd = fd;
  item.size = size;
  item.sent = std::move(sent);
  items_.push_back(std::move(item));
}

void ReplyQueue::AddStep(std::function<void()> step, bool onlyIfSent) {
  Item item;
  item.kind = Kind::kStep;
  item.step = std::move(step);
  item.onlyIfSent = onlyIfSent;
  items_.push_back(std::move(item));
}

ReplyQueue::Progress ReplyQueue::Write(int socket) {
  while (!items_.empty()) {
    Item& item = items_.front();
    bool finished = true;
    switch (item.kind) {
      case Kind::kBytes:
        finished = failed_ || WriteBytes(socket, item);
        break;
      case Kind::kFile:
        finished = failed_ || WriteFile(socket, item);
        break;
      case Kind::kStep:
        break;
    }
    if (!finished && !failed_) return Progress::kBlocked;
    // A step may queue more or end the connection: take it off first.
    Item done = std::move(item);
    items_.pop_front();
    Drop(done);
    if (done.kind == Kind::kStep && !(done.onlyIfSent && failed_)) done.step();
  }
  return failed_ ? Progress::kFailed : Progress::kDone;
}

bool ReplyQueue::WriteBytes(int socket, Item& item) {
  const platform::Transfer sent = platform::Send(socket, std::string_view(item.bytes).substr(item.offset));
  item.offset += sent.count;
  if (sent.error == 0) return true;
  if (!platform::NothingNow(sent.error)) failed_ = true;
  return false;
}

// One piece per call: a big file then waits for the next writable
// notification like any other connection, so it cannot keep the loop.
bool ReplyQueue::WriteFile(int socket, Item& item) {
  const auto rest = static_cast<std::size_t>(item.size - static_cast<std::int64_t>(item.offset));
  if (rest == 0) return true;
  const platform::Transfer sent =
      platform::SendFilePiece(socket, item.fd, static_cast<std::int64_t>(item.offset), std::min(rest, kFilePiece));
  if (sent.error != 0) {
    if (!platform::NothingNow(sent.error)) failed_ = true;
    return false;
  }
  if (sent.count == 0) return true;  // the file shrank while it was sent
  item.offset += sent.count;
  if (item.sent) item.sent(static_cast<std::int64_t>(sent.count));
  return sent.count == rest;
}

void ReplyQueue::Drop(Item& item) {
  if (item.kind == Kind::kBytes) bufferedBytes_ -= item.bytes.size();
  if (item.fd >= 0) platform::Close(item.fd);
  item.fd = -1;
}
