// Search texts that try to break out of the form field they are written
// back into, with the attribute value each must become. Shared by the
// tests of the result page over a small form and over the shipped one.
#pragma once

#include <ostream>

struct HostileSearchText {
  const char* typed;    // the search text as received
  const char* written;  // how it stands in value="..." and in the summary

  friend std::ostream& operator<<(std::ostream& out, const HostileSearchText& text) { return out << text.typed; }
};

inline constexpr HostileSearchText kHostileSearchTexts[] = {
    // The markers: found in the value, they would move the summary into it.
    {"%%header onfocus=document.title=1337 autofocus x", "&#37;&#37;header onfocus=document.title=1337 autofocus x"},
    {"%%results", "&#37;&#37;results"},
    {"%%results%%header", "&#37;&#37;results&#37;&#37;header"},
    {"100% %%", "100&#37; &#37;&#37;"},
    // Quotes that would end the attribute.
    {"\" autofocus onfocus=\"document.title=1337", "&quot; autofocus onfocus=&quot;document.title=1337"},
    {"' autofocus onfocus='document.title=1337", "&#39; autofocus onfocus=&#39;document.title=1337"},
    // Markup and character references are shown as typed.
    {"<script>document.title=1337</script>", "&lt;script&gt;document.title=1337&lt;/script&gt;"},
    {"\"><img src=x onerror=document.title=1337>", "&quot;&gt;&lt;img src=x onerror=document.title=1337&gt;"},
    {"&amp; &#x3c; &lt;", "&amp;amp; &amp;#x3c; &amp;lt;"},
    // UTF-8 passes byte for byte.
    {"M\xC3\xBCller Stra\xC3\x9F" "e \xE2\x82\xAC", "M\xC3\xBCller Stra\xC3\x9F" "e \xE2\x82\xAC"},
};
