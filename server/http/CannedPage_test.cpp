/*
 * Checks the canned pages: escaping of the argument, pages that ignore it, the 500 page for an
 * unknown code, the empty page of 900, and the cut of a long argument.
 */
#include "server/http/CannedPage.h"

#include <gtest/gtest.h>

TEST(CannedPageTest, NotFoundPageNamesTheEscapedArgument) {
  EXPECT_EQ(CannedPage(404, "/a&b/<x>\"y\""),
            "<HEAD><TITLE>404 Not Found</TITLE></HEAD>\n<BODY><H1>404 Not Found</H1>\n"
            "The requested URL </a&amp;b/&lt;x&gt;&quot;y&quot;> was not found on this server.<BR>\n"
            "</BODY>\r\n");
}

TEST(CannedPageTest, PagesWithoutArgumentAndTheUnknownCodePage) {
  EXPECT_EQ(CannedPage(503, "ignored"),
            "<HEAD><TITLE>503 Server Capacity Reached</TITLE></HEAD>\n<BODY><H1>503 Server Capacity Reached</H1>\n"
            "Server capacity reached. Try again in a few seconds..<BR>\n</BODY>\r\n");
  EXPECT_EQ(CannedPage(405, "/x"),
            "<HEAD><TITLE>405 Unknown Method</TITLE></HEAD>\n<BODY><H1>405 Unknown Method</H1>\n"
            "The requested method </x> is not supported on this server.<BR>\n</BODY>\r\n");
  EXPECT_EQ(CannedPage(777, ""),
            "<HEAD><TITLE>500 Unknown Server Error</TITLE></HEAD>\n<BODY><H1>500 Unknown Server Error</H1>\n"
            "Unknown server error.  Failure code: 777..<BR>\n</BODY>\r\n");
  EXPECT_EQ(CannedPage(900, "x"), "");
}

TEST(CannedPageTest, LongArgumentIsCutToFitWithoutSplittingAnEntity) {
  // With an empty argument the 404 page is only its fixed text, so room is exactly what the limit
  // leaves for the argument.
  const std::string fixed = CannedPage(404, "");
  const std::size_t room = kCannedPageLimit - fixed.size();
  // Place an escaped "&" so that its entity straddles the cut.
  std::string argument(room - 2, 'a');
  // Once escaped, the "&" starts at room - 2 and its ";" falls at room + 2, so the whole entity is
  // dropped and only the "a"s remain.
  argument += "&tail";
  const std::string page = CannedPage(404, argument);
  EXPECT_LE(page.size(), kCannedPageLimit);
  EXPECT_NE(page.find(std::string(room - 2, 'a') + "> was not found"), std::string::npos);

  const std::string huge = CannedPage(405, std::string(100000, '<'));
  EXPECT_LE(huge.size(), kCannedPageLimit);
  // Each "<" becomes four characters. The cut page must still end the argument on a complete
  // "&lt;".
  EXPECT_NE(huge.find("&lt;&lt;> is not supported"), std::string::npos);
}
