/*
 * Answers search-form requests: a "searchStr" parameter runs a keyword or document-id search and
 * sends a result page, "start" sends the empty form, and anything else is read as a request to
 * view a stored document. The form text is read once, at construction, and used for every page.
 * PostScript views are sent from the stored file; other formats go to a child-process conversion
 * runner, and the reply is deferred until its done callback runs. When sources_ is null every
 * search finds nothing and every view fails.
 */
#include "server/search/HttpRequestSearchHandler.h"

#include "platform/ChildProcess.h"
#include "platform/Files.h"
#include "server/search/ChildConversions.h"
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

}  // namespace

HttpRequestSearchHandler::HttpRequestSearchHandler()
    : formText_(ReadWholeFile(Settings().webFolder + kSearchFormFileName)),
      converter_(std::make_unique<ChildConversions>(platform::OwnProgramPath())) {
  wordRecords_.reserve(kWordRecordsStep);
}

HttpRequestSearchHandler::~HttpRequestSearchHandler() = default;

void HttpRequestSearchHandler::HandleRequest(HttpRequest& request) {
  // The order decides: "searchStr" wins over "start", and a view is tried only without either.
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
  // The missing form is logged on each request, and the built-in page is still sent.
  if (!formText_) LogMessage(1, "Search form file [%s] does not exist.", kSearchFormFileName);
  // Empty header and list make both markers vanish from the form.
  const std::string page = FillFormMarkers(formText_ ? &*formText_ : nullptr, "", "");
  if (!request.SendData(page)) {
    LogMessage(0, "HttpRequestSearchHandler::HandleRequest - failed to load initial search page [%s].", kSearchFormFileName);
  }
}

void HttpRequestSearchHandler::doSearch(HttpRequest& request) {
  const SearchQuery query = SearchQuery::FromRequest(request);
  if (!sendPageHeader(request)) return;
  // Records are cleared before the search so none from an earlier request are mixed in, and again
  // after the page is sent.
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
    // Capacity grows by 50 at a time: with 50 records held it is raised to 100.
    if (wordRecords_.size() == wordRecords_.capacity()) wordRecords_.reserve(wordRecords_.size() + kWordRecordsStep);
    wordRecords_.push_back(std::move(entry));
  }
  return counts.Ranked();
}

std::vector<std::uint32_t> HttpRequestSearchHandler::documentIdSearch(const std::string& searchText) {
  std::vector<std::uint32_t> results;
  results.reserve(1);
  const std::optional<std::string> path = sources_ ? sources_->DocumentPath(searchText) : std::nullopt;
  // An id search gives at most one result, and only when the document's file exists on disk.
  if (path && platform::Exists(*path)) results.push_back(static_cast<std::uint32_t>(ParseCInteger(searchText)));
  return results;
}

std::string HttpRequestSearchHandler::buildResultPage(const SearchQuery& query,
                                                      const std::vector<std::uint32_t>& results) {
  // The lookup captures this and is used only while BuildResultPage runs.
  const DocumentLookup lookup = [this](std::uint32_t id) -> std::optional<DocumentListing> {
    return sources_ ? sources_->FindDocument(id) : std::nullopt;
  };
  return BuildResultPage(formText_ ? &*formText_ : nullptr, query, results, lookup);
}

bool HttpRequestSearchHandler::viewDocument(HttpRequest& request) {
  const std::optional<ViewTarget> target = ViewTarget::Split(request.GetURL());
  // False here means the URL is no view request, and HandleRequest answers 400.
  if (!target) return false;
  const char* idText = target->idText.c_str();
  const std::optional<std::string> documentPath = sources_ ? sources_->DocumentPath(target->idText) : std::nullopt;
  if (!documentPath) {
    LogMessage(0, "Failed request to view document %s", idText);
    return false;
  }
  if (!platform::Exists(*documentPath)) {
    LogMessage(1, "HttpRequestSearchHandler:viewDocument - request to view document id %s failed, document not found.",
               idText);
    return false;
  }

  const std::optional<ViewPlan> plan = ViewConverter::Plan(*documentPath, target->imageType);
  if (!plan) {
    LogMessage(0, "Failed request to view document %s", idText);
    return false;
  }
  // "ps" needs no conversion.
  if (plan->device == "ps") {
    // The stored file is sent as it is, and never removed.
    if (request.SendFile(*documentPath, plan->outputName)) return true;
    LogMessage(0, "HttpRequestSearchHandler::viewDocument() -SendFile %s failed.", documentPath->c_str());
    return false;
  }

  // The conversion runs elsewhere; the reply follows when it has ended.
  const HttpRequest::Continuation finishReply = request.Defer();
  // Copies are taken because the done callback can run after this method, and the target, has
  // returned.
  const std::string id = target->idText;
  const std::string document = *documentPath;
  const ViewPlan view = *plan;
  const bool started = converter_->Start(document, view.device, view.outputName,
                                         [finishReply, id, document, view](bool converted, const std::string& output) {
                                           finishReply([&](HttpRequest& later) {
                                             SendConverted(later, converted, id, document, output, view);
                                           });
                                         });
  // Start gives false only when done will never run, so the 503 is sent here; true is returned
  // either way, so HandleRequest adds no 400.
  if (!started) finishReply([](HttpRequest& later) { later.SendCannedMsg(503); });
  return true;
}

void HttpRequestSearchHandler::SendConverted(HttpRequest& request, bool converted, const std::string& idText,
                                             const std::string& documentPath, const std::string& outputPath,
                                             const ViewPlan& view) {
  // A failed conversion and a file that could not be sent both end in the 400 below.
  if (!converted) {
    LogMessage(0, "Failed request to view document %s", idText.c_str());
  } else {
    LogMessage(3, "Postscript file %s converted to %s format %s.", documentPath.c_str(), outputPath.c_str(),
               view.device.c_str());
    if (request.SendFile(outputPath, view.outputName)) return;
    LogMessage(0, "HttpRequestSearchHandler::viewDocument() -SendFile %s failed.", outputPath.c_str());
  }
  LogMessage(1, "HttpRequestSearchHandler::HandleRequest - insufficient parameters to search or view documents");
  request.SendCannedMsg(400);
}

