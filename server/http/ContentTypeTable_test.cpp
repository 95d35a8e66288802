#include "server/http/ContentTypeTable.h"

#include <gtest/gtest.h>

#include <string>

TEST(ContentTypeTableTest, ExtensionsInAnyCase) {
  struct Case {
    const char* extension;
    const char* type;
  } cases[] = {
      {".gif", "image/gif"},  {".JPG", "image/jpeg"},      {".jpeg", "image/jpeg"},
      {".htm", "text/html"},  {".Html", "text/html"},      {".txt", "text/plain"},
      {".ps", "application/postscript"}, {".tif", "image/tiff"}, {".TIFF", "image/tiff"},
      {".PDF", "application/pdf"},
  };
  for (const Case& c : cases) {
    const char* type = ContentTypeFor(c.extension);
    ASSERT_NE(type, nullptr) << c.extension;
    EXPECT_EQ(std::string(type), c.type) << c.extension;
  }
}

TEST(ContentTypeTableTest, OtherExtensionsHaveNone) {
  for (const char* extension : {".doc", "", ".", "pdf", ".pdfx", ".ht"}) {
    EXPECT_EQ(ContentTypeFor(extension), nullptr) << extension;
  }
}
