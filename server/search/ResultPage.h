// The result page of a search: the form filled with the query, a summary
// line, a bar of page links and the result lines of the requested page.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "server/search/SearchQuery.h"

// What a result line shows of a stored document.
struct DocumentListing {
  std::string title;
  std::int64_t timeStamp = 0;  // seconds since 1970-01-01 00:00:00 UTC
};

// The listing of a document id, or none when it has no record.
using DocumentLookup = std::function<std::optional<DocumentListing>(std::uint32_t id)>;

// The number of pages n results fill.
int PageCount(int n, int pageSize);
// The page number to show: 0 when it lies beyond the last page (always
// when there are no results).
int CorrectPageNumber(int n, int pageSize, int pageNumber);

// The page bar for the (corrected) page number: at most 20 page numbers,
// in windows that start at page 1, 21, 41 ..., with links to the previous
// and next windows.
std::string BuildPageLinks(int n, int pageSize, int pageNumber);

// "Wed Jun 30 21:49:08 1993": the time in local time, 24 characters, with
// English names whatever the locale.
std::string TimeStampText(std::int64_t seconds);

// One result line: the id in 13 places, the view link with the title, the
// time stamp under the title.
std::string ResultEntry(std::uint32_t id, const DocumentListing& listing);

// The whole page. form is the search form template, null when there is
// none; results are the document ids in rank order.
std::string BuildResultPage(const std::string* form, const SearchQuery& query,
                            const std::vector<std::uint32_t>& results, const DocumentLookup& lookup);
