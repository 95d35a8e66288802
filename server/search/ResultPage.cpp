/*
 * Assembles the search result page. BuildResultPage first corrects the requested page number, then
 * builds the page bar and the results of that page, and finally either fills the form template
 * with the query or falls back to the built-in page when there is no template or it cannot be
 * split. Each result line fetches its listing through the caller's lookup, and ids without one are
 * skipped. Page numbers count from 0 inside the code and are shown from 1.
 */
#include "server/search/ResultPage.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "server/dispatch/HttpRequestHandler.h"
#include "server/http/HtmlEscape.h"
#include "server/search/FormTemplate.h"
#include "server/shell/ServerLog.h"

namespace {

constexpr std::int64_t kWindow = 20;  // page numbers in one window of the page bar

std::string Number(std::int64_t value) { return std::to_string(value); }

// The links of the page bar submit the form again with another page number.
std::string PageLink(std::int64_t target, const std::string& status, const std::string& label) {
  // The link expects a form named searcher and the script functions getPage and setStatus in the
  // page; it only sets the page number and submits again.
  return " <a href=\"javascript:void document.searcher.submit()\" onClick=\"getPage(" + Number(target) +
         ")\" onMouseOver=\"return setStatus('" + status + "')\" onMouseOut=\"return setStatus(lastMsg)\">" + label +
         "</a>";
}

std::string SummaryText(int n, const SearchQuery& query) {
  // n is the total number of results, not the number shown on this page.
  return "<PRE><P><B>Docuvelle found " + Number(n) + " document(s) matching:</B> " + HtmlEscape(query.searchType) +
         " = \"" + HtmlEscape(query.searchText) + "\"<B>.</B><BR>" +
         "<I>Documents are ranked by the highest number of matches to the search criteria.</I></PRE>";
}

std::string ResultList(const std::vector<std::uint32_t>& results, int pageSize, int pageNumber,
                       const DocumentLookup& lookup) {
  std::string list = "<PRE>";
  // Page 2 with 10 per page covers results 20 to 29, clipped to the list's size; the 64-bit
  // product cannot overflow int.
  const std::int64_t first = static_cast<std::int64_t>(pageNumber) * pageSize;
  const std::int64_t end = std::min(first + pageSize, static_cast<std::int64_t>(results.size()));
  for (std::int64_t i = first; i < end; ++i) {
    const std::uint32_t id = results[static_cast<std::size_t>(i)];
    const std::optional<DocumentListing> listing = lookup(id);
    if (!listing) {
      // The line is left out, so a page may show fewer than pageSize entries.
      LogMessage(0, "No Document info found for document id [%d]", static_cast<int>(id));
      continue;
    }
    list += ResultEntry(id, *listing);
  }
  return list + "</PRE>";
}

// The template filled with the query, cut at its markers first so that the
// query written into its fields is never searched for a marker.
std::string FilledPage(const std::string& form, const SearchQuery& query, int pageNumber, const std::string& summary,
                       const std::string& list) {
  std::optional<FormTemplate> pieces = FormTemplate::Split(&form);
  // A template that cannot be split at its markers gives the built-in page, with none of the query
  // filled in.
  if (!pieces) return BuiltInSearchPage(summary, list);
  const std::string pageSize = Number(query.pageSize);
  const std::string page = Number(pageNumber);
  pieces->Fill(&HttpRequestHandler::insertValue, "searchStr", query.searchText.c_str());
  pieces->Fill(&HttpRequestHandler::insertValue, "maxResults", pageSize.c_str());
  pieces->Fill(&HttpRequestHandler::insertValue, "pageNum", page.c_str());
  // imageType is optional; null is passed when the query has none.
  pieces->Fill(&HttpRequestHandler::selectOption, "imageType", query.imageType ? query.imageType->c_str() : nullptr);
  pieces->Fill(&HttpRequestHandler::selectOption, "searchType", query.searchType.c_str());
  return pieces->Page(summary, list);
}

}  // namespace

int PageCount(int n, int pageSize) {
  // Zero or negative inputs give no pages, which also keeps the division safe from zero; 45
  // results at 20 per page are 2 full pages plus 1 for the last 5, so 3.
  if (n <= 0 || pageSize <= 0) return 0;
  return n / pageSize + (n % pageSize != 0 ? 1 : 0);
}

int CorrectPageNumber(int n, int pageSize, int pageNumber) {
  // With no results PageCount is 0, so every page number becomes 0.
  return pageNumber < 0 || pageNumber >= PageCount(n, pageSize) ? 0 : pageNumber;
}

std::string BuildPageLinks(int n, int pageSize, int pageNumber) {
  const std::int64_t pages = PageCount(n, pageSize);
  // Windows of 20 page numbers: 0 to 19 are window 0, 20 to 39 window 1; page number 25 lies in
  // window 1, showing pages 21 to 40.
  const std::int64_t window = pageNumber / kWindow;
  std::string bar = "<PRE><b>Result Pages: </b>";
  if (window >= 1) {
    // Prev goes to the first page of the previous window: from window 1 to page number 0.
    bar += PageLink(kWindow * window - kWindow, "Goto previous " + Number(kWindow) + " pages", " <b>&lt;&lt;Prev</b>");
  }
  std::int64_t written = 0;
  // k is the shown, 1-based number: the current page is bold without a link, every other one links
  // to page number k-1.
  for (std::int64_t k = kWindow * window + 1; k <= pages && written < kWindow; ++k, ++written) {
    if (k == static_cast<std::int64_t>(pageNumber) + 1) {
      bar += " <b>" + Number(k) + "</b>";
    } else {
      bar += PageLink(k - 1, "Goto page " + Number(k), "<b>" + Number(k) + "</b>");
    }
  }
  // Next appears only after a full window with at least one page beyond it: 45 pages in window 1
  // show 21 to 40 and link Next to page number 40, shown as 41.
  if (written == kWindow && kWindow * window + kWindow + 1 <= pages) {
    bar += PageLink(kWindow * window + kWindow, "Goto next " + Number(kWindow) + " pages", "<b>Next&gt;&gt;</b>");
  }
  return bar + "<BR></PRE>\r\n";
}

std::string TimeStampText(std::int64_t seconds) {
  static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const std::time_t time = static_cast<std::time_t>(seconds);
  struct tm local {};
  // A failed conversion leaves an all-zero time, printed as Sun Jan 0 00:00:00 1900; the modulo
  // operations keep both name lookups in range.
  if (localtime_r(&time, &local) == nullptr) local = tm{};
  char text[64];
  std::snprintf(text, sizeof text, "%s %s %2d %02d:%02d:%02d %04d", kDays[local.tm_wday % 7], kMonths[local.tm_mon % 12],
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, local.tm_year + 1900);
  return text;
}

std::string ResultEntry(std::uint32_t id, const DocumentListing& listing) {
  char column[32];
  // The id right-aligned in 13 places plus a blank; the second line's 14 blanks put the time stamp
  // under the title.
  std::snprintf(column, sizeof column, "%13u ", id);
  const std::string number = Number(static_cast<std::int32_t>(id));
  const std::string link = "<a href=\"javascript:void viewDoc(" + number + ")\" onclick=\"javascript:void viewDoc(" +
                           number + ")\" onMouseOver=\"return setStatus('View document " + number +
                           "')\" onMouseOut=\"return setStatus(lastMsg)\"";
  // An empty title shows as untitled document; a stored title is escaped and followed by a blank.
  const std::string linkEnd = listing.title.empty() ? link + ">untitled document </a>"
                                                    : link + ">" + HtmlEscape(listing.title) + " </a> ";
  return column + linkEnd + "<BR>              " + TimeStampText(listing.timeStamp) + "\n" + "<BR>\r\n";
}

std::string BuildResultPage(const std::string* form, const SearchQuery& query,
                            const std::vector<std::uint32_t>& results, const DocumentLookup& lookup) {
  const int n = static_cast<int>(results.size());
  // A page number out of range falls back to 0 before the bar and the list are built, so both show
  // the same page.
  const int pageNumber = CorrectPageNumber(n, query.pageSize, query.pageNumber);
  const std::string list =
      BuildPageLinks(n, query.pageSize, pageNumber) + ResultList(results, query.pageSize, pageNumber, lookup);
  if (form == nullptr) {
    // A null form is logged on every search, and the built-in page is used.
    LogMessage(1, "Search form file [%s] does not exist.", kSearchFormFileName);
    return BuiltInSearchPage(SummaryText(n, query), list);
  }
  return FilledPage(*form, query, pageNumber, SummaryText(n, query), list);
}
