// Small text helpers of the search pages and forms.
#pragma once

#include <string>
#include <string_view>

// Text from a request or a stored title written into a page as text:
// "&", "<", ">" and the double quote become &amp;, &lt;, &gt; and &quot;,
// so it can neither end an attribute nor open markup.
std::string EscapeHtmlText(std::string_view text);

// A copy with the letters A to Z in lower case; every other byte unchanged
// (no locale: templates and queries are compared byte for byte).
std::string LowerAscii(std::string_view text);
