#include "server/dispatch/HttpRequestHandler.h"

// (form filling: written with the search handler)
std::string HttpRequestHandler::insertValue(const std::string& text, const char*, const char*) {
  return text;
}

std::string HttpRequestHandler::selectOption(const std::string& text, const char*, const char*) {
  return text;
}
