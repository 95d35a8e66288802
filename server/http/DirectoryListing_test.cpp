/*
 * Checks the folder listing against real temporary folders: the title, the up link, and each
 * line's padding, size and time. It also checks that the root has no up link, that names and paths
 * are encoded and escaped, that dot entries are hidden, that an unlistable folder gives none, and
 * ParentUrl's cases.
 */
#include "server/http/DirectoryListing.h"

#include <gtest/gtest.h>

#include "server/http/HttpTime.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

using testsupport::SetModified;

TEST(DirectoryListingTest, EntriesWithPaddingSizeAndTime) {
  testsupport::TempDir dir;
  testsupport::WriteFile(dir.Path() / "readme.txt", "12345");
  fs::create_directories(dir.Path() / "docs");
  const std::string longName(45, 'L');
  testsupport::WriteFile(dir.Path() / longName, "");
  // All three entries get one fixed time so each line's time text is known. The expected text
  // comes from ListingTimeText, so the test does not rest on the local time zone.
  SetModified(dir.Path() / "readme.txt", 946684800);
  SetModified(dir.Path() / "docs", 946684800);
  SetModified(dir.Path() / longName, 946684800);
  const std::string when = ListingTimeText(946684800);

  auto page = DirectoryListing(dir.Path().string() + "/", "/sub");
  ASSERT_TRUE(page.has_value());
  EXPECT_EQ(page->rfind("<TITLE>Directory listing of /sub</TITLE>\r\n<H1>Directory listing of /sub</H1><PRE>", 0), 0u);
  EXPECT_EQ(page->substr(page->size() - 8), "</PRE>\r\n");
  EXPECT_NE(page->find("<A HREF=\"/\"> Up to higher level directory</A><BR>"), std::string::npos);
  // "readme.txt" has ten characters, so the padding is 40 - 10 = 30 spaces. Then come one
  // separator space and the size 5, right-aligned in nine columns.
  EXPECT_NE(page->find("<A HREF=\"/sub/readme.txt\"><IMG ALIGN=absbottom BORDER=0 SRC= \"internal-gopher-unknown\"> "
                       "readme.txt</A> " + std::string(30, ' ') + "         5 bytes    " + when + "<BR>"),
            std::string::npos);
  EXPECT_NE(page->find("<A HREF=\"/sub/docs\"><IMG ALIGN=absbottom BORDER=0 SRC= \"internal-gopher-menu\"> docs</A> "),
            std::string::npos);
  // A 45-character name is longer than the 40-character name column, so it gets no padding. The
  // separator space and the nine-column size follow it directly.
  EXPECT_NE(page->find(longName + "</A>  " + std::string(8, ' ') + "0 bytes    "), std::string::npos);
  EXPECT_EQ(page->find("HREF=\"/sub/.\""), std::string::npos);
}

TEST(DirectoryListingTest, RootHasNoUpLinkAndNoDoubledSlash) {
  testsupport::TempDir dir;
  testsupport::WriteFile(dir.Path() / "a.txt", "a");
  auto page = DirectoryListing(dir.Path().string() + "/", "/");
  ASSERT_TRUE(page.has_value());
  EXPECT_EQ(page->find("Up to higher level directory"), std::string::npos);
  EXPECT_NE(page->find("<A HREF=\"/a.txt\">"), std::string::npos);
}

// Any byte but "/" may be in a name: links open exactly that entry, and
// nothing in a name or the path becomes markup. Hidden entries stay hidden.
TEST(DirectoryListingTest, NamesAreEncodedInLinksEscapedInTextAndHiddenOnesLeftOut) {
  testsupport::TempDir dir;
  testsupport::WriteFile(dir.Path() / "my file.txt", "a");
  testsupport::WriteFile(dir.Path() / "<b>x&y.txt", "b");
  testsupport::WriteFile(dir.Path() / ".secret", "c");
  // The url holds a quote, a space, "<" and ">". Links must percent-encode them, and the title
  // must escape them.
  auto page = DirectoryListing(dir.Path().string() + "/", "/s\"p <i>");
  ASSERT_TRUE(page.has_value());
  EXPECT_NE(page->find("HREF=\"/s%22p%20%3Ci%3E/my%20file.txt\""), std::string::npos) << *page;
  EXPECT_NE(page->find("> my file.txt</A>"), std::string::npos);
  EXPECT_NE(page->find("HREF=\"/s%22p%20%3Ci%3E/%3Cb%3Ex%26y.txt\""), std::string::npos);
  EXPECT_NE(page->find("> &lt;b&gt;x&amp;y.txt</A>"), std::string::npos);
  EXPECT_NE(page->find("Directory listing of /s&quot;p &lt;i&gt;</TITLE>"), std::string::npos);
  EXPECT_EQ(page->find("secret"), std::string::npos);
  EXPECT_EQ(page->find("<b>"), std::string::npos);
  EXPECT_EQ(page->find("<i>"), std::string::npos);
}

TEST(DirectoryListingTest, UnlistableFolderGivesNone) {
  testsupport::TempDir dir;
  EXPECT_FALSE(DirectoryListing((dir.Path() / "missing/").string(), "/missing").has_value());
}

TEST(DirectoryListingTest, ParentUrl) {
  struct Case {
    const char* url;
    const char* parent;
  } cases[] = {{"/sub", "/"}, {"/sub/", "/"}, {"/a/b", "/a"}, {"/a/b/", "/a"}, {"/a/b/c", "/a/b"},
               {"/", "/"},    {"x", "/"},     {"//", "/"}};
  for (const Case& c : cases) EXPECT_EQ(ParentUrl(c.url), c.parent) << c.url;
}
