// One connection's line of the access log, in a form close to the common
// log format of web servers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>

struct AccessRecord {
  std::string host;             // peer address, host name or "Local loopback"
  std::string ident = "-";
  std::string authuser = "-";
  std::time_t time = 0;         // when the connection was accepted
  std::string request;          // local file path built from the target
  int status = 200;
  std::int64_t bytes = 0;       // file content sent; 64 bits so big files count right

  // The request field holds at most this many characters of the request
  // (escaped), then "...": one request adds at most a few KiB to the log.
  static constexpr std::size_t kMaxRequestField = 2048;

  // host ident authuser [dd/Mon/yyyy hh:mm:ss] "request" status bytes, with
  // the time in local time and a closing line break. In the request,
  // quotes, backslashes, control bytes and bytes above 0x7E are written as
  // \xHH, as common web servers do, so that a request cannot break or
  // forge a line of the log.
  std::string Line() const;
};
