/*
 * Checks that table extensions are found in any letter case, and that other texts, including near
 * matches, get null.
 */
#include "server/http/ContentTypeTable.h"

#include <gtest/gtest.h>

#include <string>

TEST(ContentTypeTableTest, ExtensionsInAnyCase) {
  struct Case {
    const char* extension;
    const char* type;
  } cases[] = {
      {".gif", "image/gif"},
      {".JPG", "image/jpeg"},
      {".png", "image/png"},
      {".svg", "image/svg+xml"},
      {".ico", "image/x-icon"},
      {".htm", "text/html; charset=utf-8"},
      {".Html", "text/html; charset=utf-8"},
      {".txt", "text/plain; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".json", "application/json"},
      {".woff2", "font/woff2"},
      {".ps", "application/postscript"},
      {".TIFF", "image/tiff"},
      {".PDF", "application/pdf"},
  };
  for (const Case& c : cases) {
    const char* type = ContentTypeFor(c.extension);
    ASSERT_NE(type, nullptr) << c.extension;
    EXPECT_EQ(std::string(type), c.type) << c.extension;
  }
}

TEST(ContentTypeTableTest, OtherExtensionsHaveNone) {
  // The empty text, a bare dot, a name without its dot, a longer name and a shorter prefix all
  // miss. Only an exact match, in any letter case, counts.
  for (const char* extension : {".doc", "", ".", "pdf", ".pdfx", ".ht"}) {
    EXPECT_EQ(ContentTypeFor(extension), nullptr) << extension;
  }
}
