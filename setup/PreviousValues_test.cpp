/*
 * Runs PreviousValues against a registry file in a temporary folder, checking that overwritten
 * values come back byte for byte, created ones stay, and values changed after the write are kept.
 */
#include "setup/PreviousValues.h"

#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"

namespace {

constexpr char kKey[] = "Software\\Tarnwick Software\\Docuvelle\\Server";

class PreviousValuesTest : public ::testing::Test {
 protected:
  // dir_ is declared before registry_, so the folder exists when its path is handed to the
  // environment variable.
  PreviousValuesTest() : registry_("DOCUVELLE_REGISTRY", (dir_.Path() / "registry.reg").string()) {}

  platform::RegistryKey Key() {
    platform::RegistryKey key;
    bool created = false;
    EXPECT_EQ(platform::RegistryKey::Create(kKey, &key, &created), 0);
    return key;
  }
  std::string Value(const std::string& name) {
    platform::RegistryKey key = Key();
    platform::RegistryValue value;
    if (key.Query(name, 4096, &value) != 0) return "(none)";
    // Renders the type and the raw bytes, so an embedded NUL shows in the comparison.
    return std::to_string(value.type) + ":" + std::string(value.data.begin(), value.data.end());
  }

  testsupport::TempDir dir_;
  testsupport::ScopedEnv registry_;
};

}  // namespace

TEST_F(PreviousValuesTest, RestoresWhatTheAttemptOverwroteAndLeavesWhatItCreated) {
  platform::RegistryKey key = Key();
  ASSERT_EQ(key.SetDword("FileId", 57), 0);
  // Written by an administrator with a NUL: it comes back byte for byte.
  ASSERT_EQ(key.Set("MainPath", platform::REG_SZ, "/srv/old\0", 9), 0);
  const std::string fileId = Value("FileId");
  const std::string mainPath = Value("MainPath");

  PreviousValues values;
  EXPECT_EQ(values.SetString(key, "MainPath", "/srv/new"), 0);
  // Same entry as the line above: the recorded earlier value stays "/srv/old" with its NUL, and
  // the written value becomes "/srv/newer".
  EXPECT_EQ(values.SetString(key, "mainpath", "/srv/newer"), 0);
  EXPECT_EQ(values.SetDword(key, "FileId", 1), 0);
  EXPECT_EQ(values.SetDword(key, "FirstTime", 1), 0);
  values.Restore();

  EXPECT_EQ(Value("FileId"), fileId);
  EXPECT_EQ(Value("MainPath"), mainPath);
  // FirstTime did not exist before, so Restore leaves it.
  EXPECT_NE(Value("FirstTime"), "(none)");
}

TEST_F(PreviousValuesTest, AValueChangedSinceTheWriteStays) {
  platform::RegistryKey key = Key();
  ASSERT_EQ(key.SetDword("FileId", 57), 0);
  PreviousValues values;
  ASSERT_EQ(values.SetDword(key, "FileId", 1), 0);
  // The running server handed out an id meanwhile.
  ASSERT_EQ(key.SetDword("FileId", 58), 0);
  const std::string advanced = Value("FileId");
  values.Restore();
  // 58 no longer matches the written 1, so the earlier 57 is not put back.
  EXPECT_EQ(Value("FileId"), advanced);
}
