/*
 * Builds a SearchQuery from the request's parameters. Absent parameters keep the struct's
 * defaults, and the two numbers are read with C atoi rules and then held to their ranges.
 */
#include "server/search/SearchQuery.h"

#include "server/http/HttpRequest.h"
#include "server/shell/CInteger.h"

namespace {

constexpr int kDefaultPageSize = 50;
constexpr int kLargestPageSize = 250;

}  // namespace

int PageSizeFromText(std::string_view text) {
  const int size = ParseCInteger(text);
  // An out-of-range size is replaced by the default rather than clamped: "0" and "251" give 50,
  // while "7x" reads as 7.
  return size < 1 || size > kLargestPageSize ? kDefaultPageSize : size;
}

int PageNumberFromText(std::string_view text) {
  const int number = ParseCInteger(text);
  // Unreadable text already parses as 0; only negative values need clamping. No upper bound
  // applies here, since the page builder turns a too-large number into page 0.
  return number < 0 ? 0 : number;
}

SearchQuery SearchQuery::FromRequest(const HttpRequest& request) {
  SearchQuery query;
  // The text is stored as received: no trimming, case change or escaping.
  if (const std::string* text = request.GetParam("searchStr")) query.searchText = *text;
  if (const std::string* size = request.GetParam("maxResults")) query.pageSize = PageSizeFromText(*size);
  if (const std::string* number = request.GetParam("pageNum")) query.pageNumber = PageNumberFromText(*number);
  if (const std::string* type = request.GetParam("searchType")) query.searchType = *type;
  if (const std::string* type = request.GetParam("imageType")) query.imageType = *type;
  return query;
}
