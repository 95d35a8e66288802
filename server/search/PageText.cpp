/*
 * Two byte-wise text helpers with no locale: escaping text for HTML and lowering the letters A to
 * Z.
 */
#include "server/search/PageText.h"

std::string EscapeHtmlText(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  // Each byte is handled alone; bytes of multibyte UTF-8 sequences never equal the four special
  // characters, so they pass through unchanged.
  for (char c : text) {
    switch (c) {
      case '&': escaped += "&amp;"; break;
      case '<': escaped += "&lt;"; break;
      case '>': escaped += "&gt;"; break;
      case '"': escaped += "&quot;"; break;
      default: escaped += c;
    }
  }
  return escaped;
}

std::string LowerAscii(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    // Bytes above 127 fall outside A to Z whether char is signed or not, so they are kept.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}
