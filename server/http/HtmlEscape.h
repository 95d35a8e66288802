// Text from a request, a stored title or a path written into a page as
// text or as an attribute value: "&", "<", ">", the double quote, the
// single quote and "%" become &amp;, &lt;, &gt;, &quot;, &#39; and &#37;.
// So it can neither end an attribute (whichever quote it is written in)
// nor open markup, and it never holds a "%%" marker of a form template.
// Every other byte, UTF-8 sequences included, is kept as it is.
#pragma once

#include <string>
#include <string_view>

std::string HtmlEscape(std::string_view text);
