// The round that shows an installed server works: submit a document, find
// it by a word once the indexer has recorded it, and view it as PDF.
#pragma once

#include <string>
#include <vector>

namespace testsupport {

// What went wrong, one line per fault; empty when the server answered the
// submission with id expectedId, a keyword search found it (asked until
// the indexer got there) and its view was a PDF.
std::vector<std::string> SubmitSearchAndView(int port, int expectedId);

}  // namespace testsupport
