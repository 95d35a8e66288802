// The request methods the server knows, by code.
#pragma once

#include <string_view>

enum HttpMethodCode {
  kMethodUnknown = 0,
  kMethodGet = 1,
  kMethodPost = 2,
  kMethodHead = 3,
  kMethodPut = 4,
  kMethodDelete = 5,
  kMethodLink = 6,
  kMethodUnlink = 7,
};

// The code of the method name (any letter case); kMethodUnknown otherwise.
int MethodCode(std::string_view name);
