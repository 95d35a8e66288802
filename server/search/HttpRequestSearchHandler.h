// The search handler "searcher": the empty search form, the result pages
// of keyword and document-id searches, and the view of one stored document
// converted on demand.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "server/dispatch/HttpRequestHandler.h"
#include "server/search/ConversionRunner.h"
#include "server/search/SearchQuery.h"
#include "server/search/SearchSources.h"
#include "server/search/ViewConverter.h"
#include "server/stores/WordEntry.h"

class HttpRequestSearchHandler : public HttpRequestHandler {
 public:
  // Reads the search form template once; later changes to the file take
  // effect at the next start.
  HttpRequestSearchHandler();
  ~HttpRequestSearchHandler() override;

  const char* GetName() const override { return "searcher"; }
  // A request with "searchStr" is a search, else one with "start" gets the
  // form, else it is a document view; a failed view gets the canned 400.
  void HandleRequest(HttpRequest& request) override;

  // Replaces where the flows read words, titles and paths; the dispatcher
  // puts its own stores in place when it registers the handler.
  void SetSources(std::unique_ptr<SearchSources> sources) { sources_ = std::move(sources); }
  // Replaces how views are converted (by default: in child processes).
  void SetConverter(std::unique_ptr<ConversionRunner> converter) { converter_ = std::move(converter); }

 private:
  void sendInitialForm(HttpRequest& request);
  void doSearch(HttpRequest& request);
  // Document ids in rank order; fills wordRecords_.
  std::vector<std::uint32_t> keywordSearch(const std::string& searchText);
  // The id when its document file exists; none otherwise.
  std::vector<std::uint32_t> documentIdSearch(const std::string& searchText);
  std::string buildResultPage(const SearchQuery& query, const std::vector<std::uint32_t>& results);
  // True when the view was answered or its conversion started; false
  // (logged) when the request names no stored document or its send failed.
  bool viewDocument(HttpRequest& request);
  // The reply once the conversion has ended: the converted file, or the
  // canned 400 page.
  static void SendConverted(HttpRequest& request, bool converted, const std::string& idText,
                            const std::string& documentPath, const std::string& outputPath, const ViewPlan& view);
  // Sends the page header and ends the header block; false (logged) when
  // either fails.
  bool sendPageHeader(HttpRequest& request);

  std::optional<std::string> formText_;
  std::vector<std::unique_ptr<WordEntry>> wordRecords_;
  std::unique_ptr<ConversionRunner> converter_;
  std::unique_ptr<SearchSources> sources_;
};
