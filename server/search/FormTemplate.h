// The search form template "searchForm.htm": HTML with the markers
// "%%header" (where a result page puts its summary) and "%%results"
// (where it puts its page bar and result lines), and the built-in page
// used when there is no usable template.
#pragma once

#include <string>

inline constexpr const char* kSearchFormFileName = "searchForm.htm";
inline constexpr const char* kSearchPageHead = "<HTML><TITLE>Search Results</TITLE>\r\n<H1>Search Results</H1>";
inline constexpr const char* kSearchPageFoot = "<P>\r\n</HTML>";

// The page made of the form (null when there is none) with the header in
// the place of "%%header" and the list in the place of "%%results". The
// markers are found exactly, "%%results" only after "%%header"; without
// "%%results" the list follows the whole rest of the form. A form without
// "%%header" (or none) gives the built-in page: head, header, list, foot.
std::string FillFormMarkers(const std::string* form, const std::string& header, const std::string& list);
