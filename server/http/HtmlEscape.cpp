/*
 * Copies text byte by byte, swapping six characters for their entity texts.
 */
#include "server/http/HtmlEscape.h"

std::string HtmlEscape(std::string_view text) {
  std::string result;
  // The result is never shorter than the text, so that length is reserved up front.
  result.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': result += "&amp;"; break;
      case '<': result += "&lt;"; break;
      case '>': result += "&gt;"; break;
      case '"': result += "&quot;"; break;
      case '\'': result += "&#39;"; break;
      case '%': result += "&#37;"; break;
      default: result += c;
    }
  }
  return result;
}
