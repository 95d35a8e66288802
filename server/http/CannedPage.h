// The canned reply pages: one page text per status code, formatted with
// the request text they name (HTML-escaped) or with the code itself.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// A page never grows beyond this many characters; a long argument is cut
// (never inside one of its escapes) so that the page still fits.
constexpr std::size_t kCannedPageLimit = 300;

// The page for code; argument is named by the 404 and 405 pages only.
std::string CannedPage(int code, std::string_view argument);

