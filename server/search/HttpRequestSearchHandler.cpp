#include "server/search/HttpRequestSearchHandler.h"

#include <sys/stat.h>
#include <unistd.h>

#include "server/search/DispatcherSources.h"
#include "server/search/FormTemplate.h"
#include "server/search/MatchCounts.h"
#include "server/search/ResultPage.h"
#include "server/search/ViewConverter.h"
#include "server/search/ViewTarget.h"
#include "server/shell/CInteger.h"
#include "server/shell/ServerLog.h"
#include "server/shell/ServerSettings.h"

namespace {

constexpr std::size_t kWordRecordsStep = 50;

bool FileExists(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0;
}

}  // namespace

HttpRequestSearchHandler::HttpRequestSearchHandler()
    : formText_(ReadWholeFile(Settings().webFolder + kSearchFormFileName)), ghostScript_(std::make_unique<GhostScript>()) {
  wordRecords_.reserve(kWordRecordsStep);
}

HttpRequestSearchHandler::~HttpRequestSearchHandler() = default;

void HttpRequestSearchHandler::SetDispatcher(ZanduDispatcher* dispatcher) {
  HttpRequestHandler::SetDispatcher(dispatcher);
  if (dispatcher != nullptr) sources_ = std::make_unique<DispatcherSources>(*dispatcher);
}

void HttpRequestSearchHandler::HandleRequest(HttpRequest& request) {
  if (request.GetParam("searchStr") != nullptr) {
    doSearch(request);
  } else if (request.GetParam("start") != nullptr) {
    sendInitialForm(request);
  } else if (!viewDocument(request)) {
    LogMessage(1, "HttpRequestSearchHandler::HandleRequest - insufficient parameters to search or view documents");
    request.SendCannedMsg(400);
  }
}

bool HttpRequestSearchHandler::sendPageHeader(HttpRequest& request) {
  if (!request.SendReplyHeader(200, ".html")) {
    LogMessage(0, "HttpRequestSearchHandler::doSearch() -SendReplyHeader failed.");
    return false;
  }
  if (!request.SendData("\r\n")) {
    LogMessage(0, "HttpRequestSearchHandler::doSearch() -SendData 1 failed.");
    return false;
  }
  return true;
}

void HttpRequestSearchHandler::sendInitialForm(HttpRequest& request) {
  if (!sendPageHeader(request)) return;
  if (!formText_) LogMessage(1, "Search form file [%s] does not exist.", kSearchFormFileName);
  const std::string page = FillFormMarkers(formText_ ? &*formText_ : nullptr, "", "");
  if (!request.SendData(page)) {
    LogMessage(0, "HttpRequestSearchHandler::HandleRequest - failed to load initial search page [%s].", kSearchFormFileName);
  }
}

void HttpRequestSearchHandler::doSearch(HttpRequest& request) {
  const SearchQuery query = SearchQuery::FromRequest(request);
  if (!sendPageHeader(request)) return;
  wordRecords_.clear();
  const std::vector<std::uint32_t> results =
      query.IsDocumentIdSearch() ? documentIdSearch(query.searchText) : keywordSearch(query.searchText);
  // A page that does not get through is the client's loss only.
  request.SendData(buildResultPage(query, results));
  wordRecords_.clear();
}

std::vector<std::uint32_t> HttpRequestSearchHandler::keywordSearch(const std::string& searchText) {
  MatchCounts counts;
  for (const std::string& word : SearchWords(searchText)) {
    std::unique_ptr<WordEntry> entry = sources_ ? sources_->FindWord(word) : nullptr;
    if (!entry) continue;
    counts.Add(entry->Ids());
    if (wordRecords_.size() == wordRecords_.capacity()) wordRecords_.reserve(wordRecords_.size() + kWordRecordsStep);
    wordRecords_.push_back(std::move(entry));
  }
  return counts.Ranked();
}

std::vector<std::uint32_t> HttpRequestSearchHandler::documentIdSearch(const std::string& searchText) {
  std::vector<std::uint32_t> results;
  results.reserve(1);
  const std::optional<std::string> path = sources_ ? sources_->DocumentPath(searchText) : std::nullopt;
  if (path && FileExists(*path)) results.push_back(static_cast<std::uint32_t>(ParseCInteger(searchText)));
  return results;
}

std::string HttpRequestSearchHandler::buildResultPage(const SearchQuery& query,
                                                      const std::vector<std::uint32_t>& results) {
  const DocumentLookup lookup = [this](std::uint32_t id) -> std::optional<DocumentListing> {
    return sources_ ? sources_->FindDocument(id) : std::nullopt;
  };
  return BuildResultPage(formText_ ? &*formText_ : nullptr, query, results, lookup);
}

bool HttpRequestSearchHandler::viewDocument(HttpRequest& request) {
  const std::optional<ViewTarget> target = ViewTarget::Split(request.GetURL());
  if (!target) return false;
  const char* idText = target->idText.c_str();
  const std::optional<std::string> documentPath = sources_ ? sources_->DocumentPath(target->idText) : std::nullopt;
  if (!documentPath) {
    LogMessage(0, "Failed request to view document %s", idText);
    return false;
  }
  if (!FileExists(*documentPath)) {
    LogMessage(1, "HttpRequestSearchHandler:viewDocument - request to view document id %s failed, document not found.",
               idText);
    return false;
  }

  ViewConverter converter;
  std::string outputPath;
  bool sent = false;
  if (converter.convert(*ghostScript_, *documentPath, target->imageType, outputPath)) {
    sent = request.SendFile(outputPath);
    if (!sent) LogMessage(0, "HttpRequestSearchHandler::viewDocument() -SendFile %s failed.", outputPath.c_str());
  } else {
    LogMessage(0, "Failed request to view document %s", idText);
  }

  // The converted file lives only for this request; the stored document
  // itself is never removed.
  const bool converted = !outputPath.empty() && target->imageType != "ps" && outputPath != *documentPath;
  if (converted && FileExists(outputPath) && ::unlink(outputPath.c_str()) != 0) {
    LogMessage(1, "HttpRequestSearchHandler::viewDocument() - deletion of temporary file %s failed.", outputPath.c_str());
  }
  return sent;
}
