/*
 * Cuts the search form at its first "%%header" and the first "%%results" after it into three
 * pieces, lets fields be filled piece by piece, and joins the pieces around a header and a list.
 * The calls go Split, then any number of Fill, then Page; FillFormMarkers falls back to the
 * built-in page when Split gives none.
 */
#include "server/search/FormTemplate.h"

#include <string_view>

namespace {

constexpr std::string_view kHeaderMarker = "%%header";
constexpr std::string_view kResultsMarker = "%%results";

}  // namespace

std::optional<FormTemplate> FormTemplate::Split(const std::string* form) {
  // A null form and a form without the marker both give npos, so the one check below covers both.
  const std::size_t headerAt = form == nullptr ? std::string::npos : form->find(kHeaderMarker);
  if (headerAt == std::string::npos) return std::nullopt;

  FormTemplate pieces;
  const std::size_t middleAt = headerAt + kHeaderMarker.size();
  // The search starts past "%%header", so a "%%results" before it stays in the first piece as
  // plain text.
  const std::size_t resultsAt = form->find(kResultsMarker, middleAt);
  pieces.beforeHeader_ = form->substr(0, headerAt);
  // afterResults_ stays empty here, so Page puts the list after the whole rest of the form.
  if (resultsAt == std::string::npos) {
    pieces.beforeResults_ = form->substr(middleAt);
  } else {
    pieces.beforeResults_ = form->substr(middleAt, resultsAt - middleAt);
    pieces.afterResults_ = form->substr(resultsAt + kResultsMarker.size());
  }
  return pieces;
}

void FormTemplate::Fill(Filler fill, const char* name, const char* value) {
  if (name == nullptr) return;
  // The key the fill functions look for.
  const std::string key = std::string("name=\"") + name + "\"";
  // Pieces are tried in page order and only the first holding the key is filled; the markers are
  // already cut out, so nothing fill writes can become one.
  for (std::string* piece : {&beforeHeader_, &beforeResults_, &afterResults_}) {
    if (piece->find(key) == std::string::npos) continue;
    *piece = fill(*piece, name, value);
    return;
  }
}

std::string FormTemplate::Page(const std::string& header, const std::string& list) const {
  return beforeHeader_ + header + beforeResults_ + list + afterResults_;
}

std::string BuiltInSearchPage(const std::string& header, const std::string& list) {
  return kSearchPageHead + header + list + kSearchPageFoot;
}

std::string FillFormMarkers(const std::string* form, const std::string& header, const std::string& list) {
  const std::optional<FormTemplate> pieces = FormTemplate::Split(form);
  return pieces ? pieces->Page(header, list) : BuiltInSearchPage(header, list);
}
