// Text from a request, a stored title or a path written into a page as
// text: "&", "<", ">" and the double quote become &amp;, &lt;, &gt; and
// &quot;, so it can neither end an attribute nor open markup.
#pragma once

#include <string>
#include <string_view>

std::string HtmlEscape(std::string_view text);
