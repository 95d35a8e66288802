/*
 * Drives one full round over loopback and collects a fault line for each step that fails. It
 * submits a PostScript document whose text holds the word zebra, polls a keyword search for zebra
 * until the result page links the expected id, then fetches the id's PDF view.
 */
#include "tests/support/RoundTrip.h"

#include <chrono>
#include <thread>

#include "tests/support/TestSupport.h"

namespace testsupport {

std::vector<std::string> SubmitSearchAndView(int port, int expectedId) {
  std::vector<std::string> faults;
  const std::string document =
      "%!PS\n%title: Quarterly report\n%%(TX) zebra quarterly numbers\n"
      "/Helvetica findfont 14 scalefont setfont 72 720 moveto (zebra quarterly numbers) show showpage\n";
  const std::string id = std::to_string(expectedId);
  const std::string reply = RawHttp(port, "POST /indexer?title=Quarterly+report HTTP/1.0\r\nContent-length: " +
                                              std::to_string(document.size()) + "\r\n\r\n" + document);
  // The id must be followed by CRLF, so expecting 1 does not match a reply that carries 12.
  if (reply.find("Document Id: " + id + "\r\n") == std::string::npos) faults.push_back("submission: " + reply);

  // Indexing runs in the background: ask until the document is found.
  const std::string link = "viewDoc(" + id + ")";
  std::string page;
  // Up to 200 searches with 50 ms pauses, about ten seconds plus the request times; the first
  // search is sent without a pause.
  for (int attempt = 0; attempt < 200 && page.find(link) == std::string::npos; ++attempt) {
    if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    page = RawHttp(port, "GET /searcher?searchStr=zebra&SubmitSearch=Search&searchType=Keyword HTTP/1.0\r\n\r\n");
  }
  if (page.find(link) == std::string::npos || page.find("Quarterly report") == std::string::npos) {
    faults.push_back("search: " + page);
  }

  const std::string pdf = RawHttp(port, "GET /searcher_" + id + ".pdfwrite HTTP/1.0\r\n\r\n");
  // The reply's header end must be followed directly by the PDF signature. The fault line keeps
  // only the first 300 bytes, so a binary or long reply stays short.
  if (pdf.find("\r\n\r\n%PDF-") == std::string::npos) faults.push_back("view: " + pdf.substr(0, 300));
  return faults;
}

}  // namespace testsupport
