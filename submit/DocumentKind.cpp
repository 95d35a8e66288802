/*
 * Sorts submitted bytes into PDF, PostScript, text or unknown by content alone. KindOf tests in
 * that order, so a PDF header anywhere in the first kilobyte wins over a PostScript start. Only
 * bytes that are neither reach the text test. IsUtf8 walks the bytes one sequence at a time
 * through SequenceLength and stops at the first invalid one.
 */
#include "submit/DocumentKind.h"

namespace {

constexpr std::size_t kPdfHeaderWindow = 1024;

// The length of the UTF-8 sequence at the start of bytes, 0 when invalid.
std::size_t SequenceLength(std::string_view bytes) {
  const auto lead = static_cast<unsigned char>(bytes[0]);
  std::size_t length = 0;
  unsigned long code = 0;
  if (lead < 0x80) return 1;
  // Leads 0xC0 and 0xC1 are left out because they could only begin overlong two-byte forms. Leads
  // above 0xF4 would start code points beyond 0x10FFFF.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07;
  } else {
    return 0;
  }
  if (bytes.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(bytes[i]);
    if ((next & 0xC0) != 0x80) return 0;
    code = (code << 6) | (next & 0x3F);
  }
  // Example: E0 80 AF decodes to 0x2F, which is below 0x800, so it is an overlong form and
  // refused.
  const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
  const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
  if (overlong || surrogate || code > 0x10FFFF) return 0;
  return length;
}

}  // namespace

bool IsUtf8(std::string_view bytes) {
  while (!bytes.empty()) {
    const std::size_t length = SequenceLength(bytes);
    if (length == 0) return false;
    bytes.remove_prefix(length);
  }
  return true;
}

DocumentKind KindOf(std::string_view bytes) {
  if (bytes.empty()) return DocumentKind::Unknown;
  if (bytes.substr(0, kPdfHeaderWindow).find("%PDF-") != std::string_view::npos) return DocumentKind::Pdf;
  std::string_view start = bytes;
  // The Ctrl-D is skipped only for the PostScript test; the PDF search already ran over the
  // original bytes.
  if (start.front() == '\x04') start.remove_prefix(1);
  if (start.starts_with("%!")) return DocumentKind::PostScript;
  // NUL is valid UTF-8 as a one-byte sequence, so it needs a test of its own.
  if (bytes.find('\0') == std::string_view::npos && IsUtf8(bytes)) return DocumentKind::Text;
  return DocumentKind::Unknown;
}
