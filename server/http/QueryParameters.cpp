/*
 * Splits a request target at "?" into a handler name and its decoded query parameters. The names
 * and values are kept as two parallel lists, which Find searches.
 */
#include "server/http/QueryParameters.h"

#include "platform/AsciiText.h"
#include "server/http/UrlDecode.h"

void QueryParameters::Parse(std::string_view target, std::size_t maxParameters) {
  // Cleared first so that a second Parse keeps nothing from the first.
  handlerName_.clear();
  names_.clear();
  values_.clear();
  const std::size_t question = target.find('?');
  if (question == std::string_view::npos) return;

  std::string_view name = target.substr(0, question);
  if (!name.empty() && (name.front() == '/' || name.front() == '\\')) name.remove_prefix(1);
  handlerName_ = std::string(name);

  std::string_view rest = target.substr(question + 1);
  // Each "&" ends one pair. A trailing "&" leaves rest empty and ends the loop, so "a&" makes one
  // parameter.
  while (!rest.empty() && names_.size() < maxParameters) {
    const std::size_t ampersand = rest.find('&');
    AddPair(rest.substr(0, ampersand));
    if (ampersand == std::string_view::npos) break;
    rest.remove_prefix(ampersand + 1);
  }
}

void QueryParameters::AddPair(std::string_view pair) {
  const std::size_t equals = pair.find('=');
  // A pair without "=" is all name and gets an empty value, so "x" gives x = "".
  names_.push_back(platform::LowerCase(UrlDecode(pair.substr(0, equals))));
  values_.push_back(equals == std::string_view::npos ? std::string() : UrlDecode(pair.substr(equals + 1)));
}

const std::string* QueryParameters::Find(std::string_view name) const {
  // The wanted name is lowered like the stored names. The first match in order of appearance wins
  // when a name repeats.
  const std::string wanted = platform::LowerCase(std::string(name));
  for (std::size_t i = 0; i < names_.size(); ++i) {
    if (names_[i] == wanted) return &values_[i];
  }
  return nullptr;
}
