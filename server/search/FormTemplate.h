// The search form template "searchForm.htm": HTML with the markers
// "%%header" (where a result page puts its summary) and "%%results"
// (where it puts its page bar and result lines), and the built-in page
// used when there is no usable template.
#pragma once

#include <optional>
#include <string>

inline constexpr const char* kSearchFormFileName = "searchForm.htm";
inline constexpr const char* kSearchPageHead = "<HTML><TITLE>Search Results</TITLE>\r\n<H1>Search Results</H1>";
inline constexpr const char* kSearchPageFoot = "<P>\r\n</HTML>";

// A template cut at its markers before anything is written into it: the
// query a page writes back into the form must never be taken for a marker.
// The markers are found exactly, "%%results" only after "%%header".
class FormTemplate {
 public:
  // A function that writes value into the field or list name="<name>"
  // of a text (HttpRequestHandler::insertValue and selectOption).
  using Filler = std::string (*)(const std::string& text, const char* name, const char* value);

  // None when there is no form or it holds no "%%header".
  static std::optional<FormTemplate> Split(const std::string* form);

  // Fills the first piece that holds name="<name>". The pieces are filled
  // apart; markers stand between tags, never inside a field or a list.
  void Fill(Filler fill, const char* name, const char* value);

  // The pieces with the header and the list in the markers' places.
  // Without "%%results" the list follows the whole rest of the form.
  std::string Page(const std::string& header, const std::string& list) const;

 private:
  std::string beforeHeader_;
  std::string beforeResults_;  // the rest of the form when it lacks "%%results"
  std::string afterResults_;
};

// The built-in page: head, header, list, foot.
std::string BuiltInSearchPage(const std::string& header, const std::string& list);

// The page made of the form (null when there is none) with the header in
// the place of "%%header" and the list in the place of "%%results"; a form
// without "%%header" (or none) gives the built-in page.
std::string FillFormMarkers(const std::string* form, const std::string& header, const std::string& list);
