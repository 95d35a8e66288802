/*
 * Finds the title a submission is filed under. Choose tries the asked title first. Then it tries
 * the last /Title entry of a PDF, or the first "%%Title:" comment at a line start within a
 * PostScript file's first 64 KiB. Last comes the file name. Literal strings have their escapes
 * resolved and hex strings are read as byte pairs. PdfTextToUtf8 then turns the bytes into UTF-8
 * from UTF-16BE after a byte-order mark, keeps valid UTF-8 as it is, or widens each byte as
 * Latin-1; OneLine flattens each candidate.
 */
#include "submit/DocumentTitle.h"

#include <cctype>
#include <filesystem>

namespace {

// The header comments lie at the start; a title further in is a page's.
constexpr std::size_t kPostScriptHeaderWindow = 64 * 1024;

// Encodes one code point as one to four bytes. Example: 0xE9 is at least 0x80 and below 0x800, so
// it becomes C3 A9.
void AppendUtf8(std::string& out, unsigned long code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// The bytes of a string literal that begins after its "(" at "at":
// escapes resolved, balanced parentheses kept.
std::string LiteralBytes(std::string_view text, std::size_t at) {
  std::string bytes;
  // Counts unescaped "(" so only a ")" at depth 0 ends the literal: for "a(b)c)" the result is
  // "a(b)c".
  int depth = 0;
  for (; at < text.size(); ++at) {
    char c = text[at];
    if (c == '\\' && at + 1 < text.size()) {
      const char next = text[++at];
      if (next >= '0' && next <= '7') {
        int value = 0;
        // Reads up to three octal digits: "\351" gives 3*64 + 5*8 + 1 = 233, that is 0xE9.
        for (int digits = 0; digits < 3 && at < text.size() && text[at] >= '0' && text[at] <= '7'; ++digits, ++at) {
          value = value * 8 + (text[at] - '0');
        }
        // The digit loop stops one past the last digit; stepping back lets the outer ++at land on
        // that position.
        --at;
        bytes += static_cast<char>(value);
      } else if (next == 'n' || next == 'r' || next == 't' || next == 'b' || next == 'f') {
        // These escapes become a blank rather than a control character.
        bytes += ' ';
      } else if (next != '\n' && next != '\r') {
        bytes += next;
      }
      continue;
    }
    if (c == '(') ++depth;
    if (c == ')' && depth-- == 0) break;
    bytes += c;
  }
  return bytes;
}

std::string HexBytes(std::string_view text, std::size_t at) {
  std::string bytes;
  std::string digits;
  // Characters that are not hex digits, such as blanks, are skipped up to ">".
  for (; at < text.size() && text[at] != '>'; ++at) {
    if (std::isxdigit(static_cast<unsigned char>(text[at]))) digits += text[at];
  }
  // An odd final digit is padded, so "ABC" reads as the bytes AB and C0.
  if (digits.size() % 2 != 0) digits += '0';
  for (std::size_t i = 0; i < digits.size(); i += 2) {
    bytes += static_cast<char>(std::stoi(digits.substr(i, 2), nullptr, 16));
  }
  return bytes;
}

// A PDF text string: UTF-16 big-endian after its byte-order mark, else
// (near enough) Latin-1.
std::string PdfTextToUtf8(const std::string& bytes) {
  std::string text;
  if (bytes.size() >= 2 && bytes[0] == '\xFE' && bytes[1] == '\xFF') {
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
      unsigned long unit = (static_cast<unsigned char>(bytes[i]) << 8) | static_cast<unsigned char>(bytes[i + 1]);
      // A high unit is joined with the next two bytes: D83D DE00 gives 0x10000 + (0x3D << 10) +
      // 0x200 = 0x1F600.
      if (unit >= 0xD800 && unit <= 0xDBFF && i + 3 < bytes.size()) {
        const unsigned long low = (static_cast<unsigned char>(bytes[i + 2]) << 8) | static_cast<unsigned char>(bytes[i + 3]);
        unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
        i += 2;
      }
      AppendUtf8(text, unit);
    }
    return text;
  }
  // ASCII and other valid UTF-8 pass unchanged; otherwise each byte becomes the code point of the
  // same value.
  if (IsUtf8(bytes)) return bytes;
  for (char c : bytes) AppendUtf8(text, static_cast<unsigned char>(c));
  return text;
}

}  // namespace

std::string DocumentTitle::OneLine(std::string_view text) {
  std::string line;
  // Bytes below 0x20 and DEL become blanks; bytes from 0x80 up are kept, so UTF-8 sequences
  // survive.
  for (char c : text) line += static_cast<unsigned char>(c) < 0x20 || c == '\x7F' ? ' ' : c;
  const std::size_t first = line.find_first_not_of(' ');
  if (first == std::string::npos) return std::string();
  return line.substr(first, line.find_last_not_of(' ') - first + 1);
}

std::string DocumentTitle::OfPdf(std::string_view bytes) {
  // An incremental update appends a newer information dictionary: the
  // last title is the current one.
  for (std::size_t at = bytes.rfind("/Title"); at != std::string_view::npos;
       at = at == 0 ? std::string_view::npos : bytes.rfind("/Title", at - 1)) {
    // Skips the six characters of "/Title" and any white space after them.
    std::size_t value = at + 6;
    while (value < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[value]))) ++value;
    // With nothing after the key, the loop update moves on to the earlier occurrence.
    if (value >= bytes.size()) continue;
    if (bytes[value] == '(') return OneLine(PdfTextToUtf8(LiteralBytes(bytes, value + 1)));
    // A "<<" here opens a dictionary, not a hex string, so such an entry is passed over for an
    // earlier one.
    if (bytes[value] == '<' && value + 1 < bytes.size() && bytes[value + 1] != '<') {
      return OneLine(PdfTextToUtf8(HexBytes(bytes, value + 1)));
    }
  }
  return std::string();
}

std::string DocumentTitle::OfPostScript(std::string_view bytes) {
  const std::string_view header = bytes.substr(0, kPostScriptHeaderWindow);
  for (std::size_t at = header.find("%%Title:"); at != std::string_view::npos; at = header.find("%%Title:", at + 1)) {
    // Only a comment starting a line counts, so "%%Title:" inside a string on a code line is
    // skipped.
    if (at != 0 && header[at - 1] != '\n' && header[at - 1] != '\r') continue;
    std::size_t start = at + 8;
    const std::size_t end = header.find_first_of("\r\n", start);
    std::string value = OneLine(header.substr(start, end == std::string_view::npos ? header.size() - start : end - start));
    // A value written as a parenthesised literal is unwrapped and its escapes resolved.
    if (value.size() >= 2 && value.front() == '(' && value.back() == ')') value = OneLine(LiteralBytes(value, 1));
    return PdfTextToUtf8(value);
  }
  return std::string();
}

std::string DocumentTitle::Choose(const std::string& asked, DocumentKind kind, std::string_view bytes,
                                  const std::string& fileName) {
  std::string title = OneLine(asked);
  // The document is searched only for its own kind, so text never supplies its own title.
  if (title.empty() && kind == DocumentKind::Pdf) title = OfPdf(bytes);
  if (title.empty() && kind == DocumentKind::PostScript) title = OfPostScript(bytes);
  // filename() keeps the last component: "/home/u/letter.ps" gives "letter.ps".
  if (title.empty()) title = OneLine(std::filesystem::path(fileName).filename().string());
  return title;
}
