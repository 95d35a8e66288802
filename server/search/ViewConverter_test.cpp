/*
 * Checks ViewConverter::Plan for each accepted image type, for the fallbacks of empty and unknown
 * types, and for the refusal of a path without a ".". A temporary current directory catches the
 * log lines.
 */
#include "server/search/ViewConverter.h"

#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"

namespace {

struct PlanCase {
  const char* imageType;
  const char* device;
  const char* outputName;
};

// "PS" and "pdfwrite?x=1" are not exact matches, so both fall back to tiffg4 and a ".tif" name;
// the empty type maps to pdfwrite.
TEST(ViewConverterTest, EachImageTypeHasItsDeviceAndFileName) {
  testsupport::TempCurrentDir logFolder;
  for (const PlanCase& c : {PlanCase{"pdfwrite", "pdfwrite", "12.pdf"}, PlanCase{"", "pdfwrite", "12.pdf"},
                            PlanCase{"tiffg3", "tiffg3", "12.tif"}, PlanCase{"tiffg4", "tiffg4", "12.tif"},
                            PlanCase{"tiff24nc", "tiff24nc", "12.tif"}, PlanCase{"ps", "ps", "12.ps"},
                            PlanCase{"PS", "tiffg4", "12.tif"}, PlanCase{"pdfwrite?x=1", "tiffg4", "12.tif"}}) {
    const auto plan = ViewConverter::Plan("/data/archive/12.ps", c.imageType);
    ASSERT_TRUE(plan) << c.imageType;
    EXPECT_EQ(plan->device, c.device) << c.imageType;
    EXPECT_EQ(plan->outputName, c.outputName) << c.imageType;
  }
  // The log holds the requested type as given, here "PS".
  EXPECT_NE(logFolder.Log().find(",1, Invalid image format requested PS, conversion used format tiffg4.\n"),
            std::string::npos);
}

// Without a ".", no extension can be replaced, so no plan is returned.
TEST(ViewConverterTest, APathWithoutDotIsRefused) {
  testsupport::TempCurrentDir logFolder;
  EXPECT_FALSE(ViewConverter::Plan("/data/archive/12", "pdfwrite"));
  EXPECT_NE(logFolder.Log().find(",1, Invalid request to view file, /data/archive/12.\n"), std::string::npos);
}

}  // namespace
