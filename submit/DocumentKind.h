// What a submitted file is, judged by its bytes, not by its name.
#pragma once

#include <string_view>

enum class DocumentKind { Pdf, PostScript, Text, Unknown };

// PDF: "%PDF-" within the first kilobyte (some producers put bytes before
// it). PostScript: "%!" at the start, after an optional Ctrl-D that some
// print paths send. Text: valid UTF-8 without NUL bytes. Empty: Unknown.
DocumentKind KindOf(std::string_view bytes);

// True when the bytes are valid UTF-8 (no overlong forms or surrogates).
bool IsUtf8(std::string_view bytes);
