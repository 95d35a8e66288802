// The values of one search request, read from its query parameters with
// their defaults and limits.
#pragma once

#include <optional>
#include <string>
#include <string_view>

class HttpRequest;

struct SearchQuery {
  std::string searchText;  // "searchStr", exactly as received
  int pageSize = 50;       // "maxResults", 1 to 250
  int pageNumber = 0;      // "pageNum", counted from 0
  std::string searchType = "Keyword";
  std::optional<std::string> imageType;  // only written back into the form

  bool IsDocumentIdSearch() const { return searchType == "Document ID"; }

  static SearchQuery FromRequest(const HttpRequest& request);
};

// The page size for a "maxResults" text: 50 unless 1 to 250.
int PageSizeFromText(std::string_view text);
// The page number for a "pageNum" text: 0 when below 0.
int PageNumberFromText(std::string_view text);
