#include "server/dispatch/HttpRequestHandler.h"

#include "platform/AsciiText.h"
#include "server/http/HtmlEscape.h"

namespace {

std::string NameKey(const char* name) { return std::string("name=\"") + name + "\""; }

// One tag of a select list with its option marked or unmarked. Options are
// recognised by their spelling "option value" / "option selected value".
std::string MarkOption(std::string tag, const std::string& wanted) {
  constexpr std::string_view kPlain = "option value";
  constexpr std::string_view kSelected = "option selected value";
  const std::string lower = platform::LowerCase(tag);
  if (lower.find(wanted) != std::string::npos) {
    if (lower.find(kSelected) != std::string::npos) return tag;
    const std::size_t at = lower.find(kPlain);
    if (at != std::string::npos) tag.replace(at, kPlain.size(), kSelected);
    return tag;
  }
  const std::size_t at = lower.find(kSelected);
  if (at != std::string::npos) tag.replace(at, kSelected.size(), kPlain);
  return tag;
}

}  // namespace

std::string HttpRequestHandler::insertValue(const std::string& text, const char* name, const char* value) {
  if (name == nullptr || value == nullptr) return text;
  const std::size_t found = text.find(NameKey(name));
  if (found == std::string::npos) return text;
  const std::size_t open = text.rfind('<', found);
  const std::size_t tagStart = open == std::string::npos ? 0 : open;
  std::size_t tagEnd = text.find('>', found);
  // A tag that never closes has no place for the attribute.
  if (tagEnd == std::string::npos) return text;

  std::string result = text;
  const std::string tag = platform::LowerCase(std::string_view(text).substr(tagStart, tagEnd - tagStart));
  const std::size_t oldValue = tag.find("value");
  if (oldValue != std::string::npos) {
    // The old attribute runs to the second double quote after its name;
    // an unquoted one is left alone rather than cutting into the markup
    // behind the tag.
    const std::size_t from = tagStart + oldValue;
    const std::size_t firstQuote = result.find('"', from);
    const std::size_t secondQuote = firstQuote < tagEnd ? result.find('"', firstQuote + 1) : std::string::npos;
    if (secondQuote < tagEnd) {
      result.erase(from, secondQuote + 1 - from);
      tagEnd -= secondQuote + 1 - from;
    }
  }
  result.insert(tagEnd, " value=\"" + HtmlEscape(value) + "\" ");
  return result;
}

std::string HttpRequestHandler::selectOption(const std::string& text, const char* name, const char* value) {
  if (name == nullptr || value == nullptr) return text;
  const std::size_t found = text.find(NameKey(name));
  if (found == std::string::npos) return text;

  const std::string wanted = platform::LowerCase(value);
  std::string result = text.substr(0, found);
  std::size_t position = found;
  while (true) {
    const std::size_t open = text.find('<', position);
    if (open == std::string::npos) break;
    const std::size_t close = text.find('>', open);
    if (close == std::string::npos) break;
    const std::string tag = text.substr(open, close + 1 - open);
    if (platform::LowerCase(tag).find("/select") != std::string::npos) break;
    result.append(text, position, open - position);
    result += MarkOption(tag, wanted);
    position = close + 1;
  }
  result.append(text, position, std::string::npos);
  return result;
}
