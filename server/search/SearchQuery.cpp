#include "server/search/SearchQuery.h"

#include <climits>
#include <cstdint>

#include "server/http/HttpRequest.h"

namespace {

constexpr int kDefaultPageSize = 50;
constexpr int kLargestPageSize = 250;

bool IsWhiteSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

int ParseDecimal(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && IsWhiteSpace(text[at])) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  std::int64_t value = 0;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
    value = value * 10 + (text[at] - '0');
    if (value > static_cast<std::int64_t>(INT_MAX) + 1) value = static_cast<std::int64_t>(INT_MAX) + 1;
  }
  if (negative) value = -value;
  if (value > INT_MAX) value = INT_MAX;
  return static_cast<int>(value);
}

int PageSizeFromText(std::string_view text) {
  const int size = ParseDecimal(text);
  return size < 1 || size > kLargestPageSize ? kDefaultPageSize : size;
}

int PageNumberFromText(std::string_view text) {
  const int number = ParseDecimal(text);
  return number < 0 ? 0 : number;
}

SearchQuery SearchQuery::FromRequest(const HttpRequest& request) {
  SearchQuery query;
  if (const std::string* text = request.GetParam("searchStr")) query.searchText = *text;
  if (const std::string* size = request.GetParam("maxResults")) query.pageSize = PageSizeFromText(*size);
  if (const std::string* number = request.GetParam("pageNum")) query.pageNumber = PageNumberFromText(*number);
  if (const std::string* type = request.GetParam("searchType")) query.searchType = *type;
  if (const std::string* type = request.GetParam("imageType")) query.imageType = *type;
  return query;
}
