/*
 * Checks that only the exact lowercase text 9x selects the 95/98 family; an unset variable, "nt"
 * and "9X" all give NT.
 */
#include "platform/OsVersion.h"

#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"

using platform::OsFamily;

TEST(OsVersion, NtUnlessAskedFor9x) {
  struct Case {
    std::optional<std::string> variable;
    OsFamily family;
  };
  const Case cases[] = {
      {std::nullopt, OsFamily::kNt}, {"9x", OsFamily::k9x}, {"nt", OsFamily::kNt}, {"9X", OsFamily::kNt}};
  for (const Case& c : cases) {
    testsupport::ScopedEnv family("DOCUVELLE_OS_FAMILY", c.variable);
    EXPECT_EQ(platform::QueryOsFamily(), c.family) << c.variable.value_or("(unset)");
  }
}
