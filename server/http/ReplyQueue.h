// What a connection still has to send: bytes, files streamed straight from
// the disk, and steps to take once everything before them has gone out (an
// access-log line, the kill-socket message). It is written as far as the
// socket takes without blocking; the connection waits until the socket is
// writable and writes again, so a client that stops reading holds only its
// own connection. Memory per connection: the queued bytes (headers and
// small pages); files are sent without being read into memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

class ReplyQueue {
 public:
  enum class Progress {
    kDone,     // everything was sent and every step taken
    kBlocked,  // the socket takes nothing more for now
    kFailed,   // a send failed (the peer went away): the rest was dropped
  };

  ReplyQueue() = default;
  ~ReplyQueue();
  ReplyQueue(const ReplyQueue&) = delete;
  ReplyQueue& operator=(const ReplyQueue&) = delete;

  // Consecutive bytes travel together, so a header written in many small
  // pieces still leaves in one send.
  void AddBytes(std::string_view bytes);
  // Takes the open descriptor over and sends size bytes from its start;
  // sent reports every piece that went out.
  void AddFile(int fd, std::int64_t size, std::function<void(std::int64_t)> sent);
  // A step taken when everything queued before it has been sent; one with
  // onlyIfSent is skipped after a failed send.
  void AddStep(std::function<void()> step, bool onlyIfSent = false);

  // Sends what the socket takes and takes the steps reached.
  Progress Write(int socket);

  bool Empty() const { return items_.empty(); }
  bool Failed() const { return failed_; }
  // Bytes held in memory for sending.
  std::size_t BufferedBytes() const { return bufferedBytes_; }

 private:
  enum class Kind { kBytes, kFile, kStep };
  struct Item {
    Kind kind = Kind::kBytes;
    std::string bytes;
    std::size_t offset = 0;  // of bytes, or of the file
    int fd = -1;
    std::int64_t size = 0;
    std::function<void(std::int64_t)> sent;
    std::function<void()> step;
    bool onlyIfSent = false;
  };

  // Each returns true when the item is finished; false when the socket
  // would block or a send failed (failed_ set).
  bool WriteBytes(int socket, Item& item);
  bool WriteFile(int socket, Item& item);
  void Drop(Item& item);

  std::deque<Item> items_;
  std::size_t bufferedBytes_ = 0;
  bool failed_ = false;
};
