/*
 * Builds the fixed HTML reply pages for status codes. CannedPage looks the code up in a table. A
 * known page goes through WithArgument, which HTML-escapes the argument and puts it where the
 * page's "%s" stands. CutEscaped shortens that escaped argument so the page stays within
 * kCannedPageLimit. A code not in the table gets the 500 page with the code printed into it.
 */
#include "server/http/CannedPage.h"

#include <cstdio>

#include "server/http/HtmlEscape.h"

namespace {

struct CannedEntry {
  int code;
  const char* page;  // holds "%s" where the argument goes, when it takes one
};

constexpr CannedEntry kCannedPages[] = {
    {400,
     "<HEAD><TITLE>400 Badly Formed Request</TITLE></HEAD>\n<BODY><H1>400 Badly Formed Request</H1>\n"
     "The request had bad syntax or was inherently impossible to be satisfied.<BR>\n</BODY>\r\n"},
    {401,
     "<HEAD><TITLE>401 Unauthorized </TITLE></HEAD>\n<BODY><H1>401 Unauthorized<H1>\n"
     "Unable to access resource.<BR>\n</BODY>\r\n"},
    {404,
     "<HEAD><TITLE>404 Not Found</TITLE></HEAD>\n<BODY><H1>404 Not Found</H1>\n"
     "The requested URL <%s> was not found on this server.<BR>\n</BODY>\r\n"},
    {405,
     "<HEAD><TITLE>405 Unknown Method</TITLE></HEAD>\n<BODY><H1>405 Unknown Method</H1>\n"
     "The requested method <%s> is not supported on this server.<BR>\n</BODY>\r\n"},
    {503,
     "<HEAD><TITLE>503 Server Capacity Reached</TITLE></HEAD>\n<BODY><H1>503 Server Capacity Reached</H1>\n"
     "Server capacity reached. Try again in a few seconds..<BR>\n</BODY>\r\n"},
    // Code 900 is a known code whose page is empty.
    {900, ""},
};

constexpr const char* kUnknownErrorPage =
    "<HEAD><TITLE>500 Unknown Server Error</TITLE></HEAD>\n<BODY><H1>500 Unknown Server Error</H1>\n"
    "Unknown server error.  Failure code: %d..<BR>\n</BODY>\r\n";

// The longest head of escaped that fits in room characters without
// cutting an entity in two.
std::string_view CutEscaped(std::string_view escaped, std::size_t room) {
  if (escaped.size() <= room) return escaped;
  if (room == 0) return {};
  std::size_t cut = room;
  // Finds the last "&" before the cut. If its ";" lies at or past the cut, the entity would be
  // split, so the cut moves back to the "&". With "aa&lt;b" and room 4, "&" is at 2 and ";" at 5,
  // so only "aa" is kept.
  std::size_t entityStart = escaped.rfind('&', cut - 1);
  if (entityStart != std::string_view::npos) {
    std::size_t entityEnd = escaped.find(';', entityStart);
    if (entityEnd != std::string_view::npos && entityEnd >= cut) cut = entityStart;
  }
  return escaped.substr(0, cut);
}

std::string WithArgument(std::string_view page, std::string_view argument) {
  std::size_t slot = page.find("%s");
  if (slot == std::string_view::npos) return std::string(page);
  // This is the page length without the two "%s" characters. Room is what the limit leaves for the
  // escaped argument, and it is zero when the fixed text alone reaches the limit.
  std::size_t fixed = page.size() - 2;
  std::size_t room = fixed < kCannedPageLimit ? kCannedPageLimit - fixed : 0;
  std::string escaped = HtmlEscape(argument);
  std::string result(page.substr(0, slot));
  result += CutEscaped(escaped, room);
  result += page.substr(slot + 2);
  return result;
}

}  // namespace

std::string CannedPage(int code, std::string_view argument) {
  for (const CannedEntry& entry : kCannedPages) {
    if (entry.code == code) return WithArgument(entry.page, argument);
  }
  char page[kCannedPageLimit + 1];
  // The buffer holds kCannedPageLimit characters plus the terminator, so snprintf cuts any longer
  // result at the limit.
  std::snprintf(page, sizeof page, kUnknownErrorPage, code);
  return page;
}
