#include "server/search/FormTemplate.h"

#include <string_view>

std::string FillFormMarkers(const std::string* form, const std::string& header, const std::string& list) {
  constexpr std::string_view kHeaderMarker = "%%header";
  constexpr std::string_view kResultsMarker = "%%results";
  const std::size_t headerAt = form == nullptr ? std::string::npos : form->find(kHeaderMarker);
  if (headerAt == std::string::npos) return kSearchPageHead + header + list + kSearchPageFoot;

  const std::size_t middleAt = headerAt + kHeaderMarker.size();
  const std::size_t resultsAt = form->find(kResultsMarker, middleAt);
  std::string page = form->substr(0, headerAt) + header;
  if (resultsAt == std::string::npos) return page + form->substr(middleAt) + list;
  return page + form->substr(middleAt, resultsAt - middleAt) + list + form->substr(resultsAt + kResultsMarker.size());
}
