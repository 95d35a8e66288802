/*
 * Exercises the configuration store through a registry text file inside a temporary current
 * folder, which SetUp names in an environment variable. Each test writes the key's values, calls a
 * store routine, then checks the result, the file's text, the server log and what the message box
 * printed on standard error. The process-wide settings record is reset before and after every
 * test, because some tests fill it with ReadSettings(Settings()) or set its FileId directly.
 */
#include "server/shell/ConfigStore.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using testsupport::LogEntries;
using testsupport::ReadFile;
using testsupport::RegValue;
using testsupport::TempCurrentDir;

// The message box prints this, with its line break, once for each failed key open.
const std::string kKeyOpenBox = "Initialisation failed, registry settings not able to be opened.\n";

// A value with raw bytes, as "hex(type):.." in the file.
RegValue Raw(const std::string& name, unsigned type, const std::string& bytes) {
  // Sixteen bytes hold even "hex(ffffffff):" and its terminator.
  char text[16];
  std::snprintf(text, sizeof text, "hex(%x):", type);
  std::string line = text;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // Only the first byte has no leading comma, and the cast keeps bytes above 0x7f from printing
    // as sign-extended ffffff.. numbers.
    std::snprintf(text, sizeof text, i ? ",%02x" : "%02x", static_cast<unsigned char>(bytes[i]));
    line += text;
  }
  return {name, line};
}

// A text as earlier registry files held every text the installer wrote:
// REG_SZ without its terminating NUL, in hex.
RegValue InstallerText(const std::string& name, const std::string& text) { return Raw(name, 1, text); }

class ConfigStoreTest : public ::testing::Test {
 protected:
  // The variable must be set before anything opens the key, and the 1 overwrites a value left by
  // an earlier test.
  void SetUp() override {
    ::setenv("DOCUVELLE_REGISTRY", RegistryFile().c_str(), 1);
    // This clears a FileId or firstTimePresent that one test left in the shared record before the
    // next test starts.
    Settings() = ServerSettings{};
  }
  void TearDown() override {
    ::unsetenv("DOCUVELLE_REGISTRY");
    Settings() = ServerSettings{};
  }

  // The file lies in the temporary folder, next to the server log that dir_.Log() reads.
  fs::path RegistryFile() const { return dir_.Path() / "registry.reg"; }
  void WriteKey(const std::vector<RegValue>& values) const {
    testsupport::WriteRegistry(RegistryFile(), kConfigKeyPath, values);
  }
  // FileId 7 and no firstTime value make this a complete key for an ordinary start.
  std::vector<RegValue> CompleteKey() const {
    return {InstallerText("MainPath", "/srv/Docuvelle"), InstallerText("GSPath", "/usr/share/ghostscript/10.00.0"),
            RegValue::Dword("PortNumber", 8080), InstallerText("DataPath", "/srv/data"), RegValue::Dword("FileId", 7)};
  }

  TempCurrentDir dir_;
};

// Five texts and two numbers are enough to fill every path, the port and the id.
TEST_F(ConfigStoreTest, ReadSettingsFillsTheRecordAndItsDerivedPaths) {
  WriteKey(CompleteKey());
  ServerSettings settings;
  // These values differ from the built-in ones, so the later checks show that the read puts the
  // built-in values back.
  settings.MaxConnects = 5;
  settings.defaultPage = "other.html";
  ASSERT_TRUE(ReadSettings(settings));
  EXPECT_EQ("/srv/Docuvelle", settings.MainPath);
  EXPECT_EQ("/srv/data", settings.DataPath);
  EXPECT_EQ("/usr/share/ghostscript/10.00.0", settings.GSPath);
  // Both paths are MainPath followed by a fixed suffix.
  EXPECT_EQ("/srv/Docuvelle/webdocs/", settings.webFolder);
  EXPECT_EQ("/srv/Docuvelle/zanduServer.log", settings.accessLogPath);
  EXPECT_EQ(8080, settings.port);
  EXPECT_EQ(7, settings.FileId);
  EXPECT_FALSE(settings.firstTimePresent);
  EXPECT_EQ(512, settings.MaxConnects);
  EXPECT_EQ("default.html", settings.defaultPage);
  EXPECT_EQ("bogus.html", settings.fallbackPage);
  EXPECT_EQ("", dir_.Log());
}

TEST_F(ConfigStoreTest, CompletenessAndTheFirstStart) {
  struct Case {
    const char* what;
    std::vector<RegValue> extra;
    bool complete;
    bool firstTime;
    const char* fileIdInFile;  // the line the file ends with, or null for none
  };
  // A firstTime value in any letter case, as a dword 1 or as the text "1", makes the key complete
  // without a positive FileId, and FileId is then written as 1. FirstTime -1 counts as absent.
  // Without firstTime, only a positive FileId is complete: 9 is, while 0 and negative ids are not,
  // and those are left in the file as they were.
  const std::vector<Case> cases = {
      {"fresh installation without FileId", {RegValue::Dword("FirstTime", 1)}, true, true, "dword:00000001"},
      {"fresh installation with FileId 0", {RegValue::Dword("FileId", 0), RegValue::Dword("FirstTime", 1)}, true,
       true, "dword:00000001"},
      {"fresh installation with FileId 1", {RegValue::Dword("FileId", 1), RegValue::Dword("FirstTime", 1)}, true,
       true, "dword:00000001"},
      {"firstTime stored as text", {InstallerText("firstTime", "1")}, true, true, "dword:00000001"},
      {"firstTime stored as -1 counts as absent", {RegValue::Dword("FirstTime", 4294967295u)}, false, false, nullptr},
      {"no FileId after the first start", {}, false, false, nullptr},
      {"FileId 0", {RegValue::Dword("FileId", 0)}, false, false, "dword:00000000"},
      {"FileId negative", {RegValue::Dword("FileId", 0xfffffffe)}, false, false, "dword:fffffffe"},
      {"FileId 9", {RegValue::Dword("fileid", 9)}, true, false, "dword:00000009"},
  };
  // Each case rewrites the whole file, so nothing from the previous case remains.
  for (const Case& c : cases) {
    std::vector<RegValue> values = {InstallerText("MainPath", "/m"), InstallerText("DataPath", "/d"),
                                    InstallerText("GSPath", "/g")};
    values.insert(values.end(), c.extra.begin(), c.extra.end());
    WriteKey(values);
    ServerSettings settings;
    EXPECT_EQ(c.complete, ReadSettings(settings)) << c.what;
    EXPECT_EQ(c.firstTime, settings.firstTimePresent) << c.what;
    std::string text = ReadFile(RegistryFile());
    // A value keeps the spelling it was written with, so the lower-case name is searched as well.
    std::size_t at = text.find("\"FileId\"=");
    if (at == std::string::npos) at = text.find("\"fileid\"=");
    if (c.fileIdInFile == nullptr) {
      EXPECT_EQ(std::string::npos, at) << c.what << "\n" << text;
    } else {
      ASSERT_NE(std::string::npos, at) << c.what << "\n" << text;
      // The offset 9 skips `"FileId"=`, and the rest of that line is the value's data.
      EXPECT_EQ(c.fileIdInFile, text.substr(at + 9, text.find('\n', at) - at - 9)) << c.what;
    }
  }
}

// Leaving out any one of the three texts makes the read incomplete, even though the port and
// FileId are present.
TEST_F(ConfigStoreTest, EachTextValueMustBeThereForACompleteConfiguration) {
  for (const char* missing : {"MainPath", "DataPath", "GSPath"}) {
    std::vector<RegValue> values;
    for (const RegValue& value : CompleteKey()) {
      if (value.name != missing) values.push_back(value);
    }
    WriteKey(values);
    ServerSettings settings;
    EXPECT_FALSE(ReadSettings(settings)) << missing;
  }
}

// With no file at all, the read makes six key opens, and each failure shows the box and logs two
// entries.
TEST_F(ConfigStoreTest, WithoutTheKeyEveryReadShowsTheMessageAndLogsTheError) {
  testing::internal::CaptureStderr();
  ServerSettings settings;
  EXPECT_FALSE(ReadSettings(settings));
  std::string boxes = testing::internal::GetCapturedStderr();

  std::string sixBoxes;
  for (int i = 0; i < 6; ++i) sixBoxes += kKeyOpenBox;
  EXPECT_EQ(sixBoxes, boxes);
  std::vector<std::string> expected;
  for (int i = 0; i < 6; ++i) {
    expected.push_back("0, Error opening registry: No such file or directory");
    expected.push_back("");  // the system text ends in a line break
  }
  EXPECT_EQ(expected, LogEntries(dir_.Log()));
  // The port and the id keep their defaults, 80 and -1.
  EXPECT_EQ(80, settings.port);
  EXPECT_EQ(-1, settings.FileId);
  // Failed reads never create the registry file.
  EXPECT_FALSE(fs::exists(RegistryFile()));
}

TEST_F(ConfigStoreTest, AMalformedFileIsReportedOnceWithItsPathAndLine) {
  testsupport::WriteFile(RegistryFile(), "Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\" +
                                             std::string(kConfigKeyPath) + "]\n\"MainPath\"=\"/srv/a\n");
  const std::string problem =
      "Error reading configuration file " + RegistryFile().string() + ", line 4: the text has no closing quote";

  testing::internal::CaptureStderr();
  EXPECT_FALSE(CheckConfigFile());
  std::string boxes = testing::internal::GetCapturedStderr();
  // Position 0 means the shown text begins with the problem, and a single line break means it was
  // shown only once.
  EXPECT_EQ(0u, boxes.find(problem)) << boxes;
  EXPECT_EQ(1, testsupport::CountOccurrences(boxes, "\n")) << boxes;
  std::vector<std::string> log = LogEntries(dir_.Log());
  ASSERT_EQ(1u, log.size());
  EXPECT_EQ(0u, log[0].find("0, " + problem)) << log[0];

  // Broken while the server runs: the failed open names the line too.
  testing::internal::CaptureStderr();
  // On a broken file, the open inside SetFileId logs its own error and then the file's problem,
  // but it shows only the key-open box.
  EXPECT_FALSE(SetFileId(8));
  EXPECT_EQ(kKeyOpenBox, testing::internal::GetCapturedStderr());
  log = LogEntries(dir_.Log());
  ASSERT_EQ(4u, log.size());
  EXPECT_EQ("0, Error opening registry: Invalid argument", log[1]);
  EXPECT_EQ(0u, log[3].find("0, " + problem)) << log[3];
}

// A file that does not exist passes the check, and so does a well-formed one; neither prints or
// logs anything.
TEST_F(ConfigStoreTest, AReadableFileOrNoneAtAllPassesTheCheckSilently) {
  testing::internal::CaptureStderr();
  EXPECT_TRUE(CheckConfigFile());
  WriteKey(CompleteKey());
  EXPECT_TRUE(CheckConfigFile());
  EXPECT_EQ("", testing::internal::GetCapturedStderr());
  EXPECT_EQ("", dir_.Log());
}

TEST_F(ConfigStoreTest, ANumberIsTheFirstFourBytesWhateverTheType) {
  struct Case {
    RegValue value;
    int expected;
  };
  // A dword -1 reads back as -1. The four characters of an installer text form the number. "81"
  // with its NUL gives three bytes, and two bytes are zero-extended. Only the first four of eight
  // bytes count. 261 bytes fit but 262 give the default. An empty value gives 0, not the default,
  // and a value under another name gives the default.
  const std::vector<Case> cases = {
      {RegValue::Dword("v", 8080), 8080},
      {RegValue::Dword("v", 4294967295u), -1},
      {InstallerText("v", "8080"), 0x30383038},
      {RegValue::Text("v", "81"), 0x3138},  // "81" and its NUL
      {Raw("v", 3, "\x01\x02"), 0x0201},
      {Raw("v", 0xb, "\x01\x02\x03\x04\x05\x06\x07\x08"), 0x04030201},
      {Raw("v", 3, std::string(261, '\x01')), 0x01010101},
      {Raw("v", 3, std::string(262, '\x01')), 42},  // does not fit the buffer
      {Raw("v", 4, ""), 0},  // no bytes at all: the cleared buffer
      {RegValue::Text("other", "1"), 42},
  };
  // Each case leaves a file that holds only its own value.
  for (const Case& c : cases) {
    WriteKey({c.value});
    EXPECT_EQ(c.expected, RegReadDword("v", 42)) << c.value.line;
  }
}

TEST_F(ConfigStoreTest, ATextNeeds261BytesAtMostWithItsTerminator) {
  struct Case {
    RegValue value;
    std::string expected;
  };
  const std::string chars259(259, 'p');
  const std::string chars260(260, 'p');
  // 259 characters are read and 260 give an empty text, whether or not the value holds its
  // terminator. An embedded NUL ends the text, and the name matches in any letter case.
  const std::vector<Case> cases = {
      {InstallerText("v", chars259), chars259},
      {InstallerText("v", chars260), ""},
      {RegValue::Text("v", chars259), chars259},
      {RegValue::Text("v", chars260), ""},
      {Raw("v", 1, std::string("abc\0def", 7)), "abc"},
      {InstallerText("v", ""), ""},
      {InstallerText("V", "/opt/Tarnwick Software/Docuvelle"), "/opt/Tarnwick Software/Docuvelle"},
      {InstallerText("other", "x"), ""},
  };
  for (const Case& c : cases) {
    WriteKey({c.value});
    EXPECT_EQ(c.expected, RegReadString("v")) << c.value.line.substr(0, 40);
  }
  // Texts that are too long or not found are not logged.
  EXPECT_EQ("", dir_.Log());
}

TEST_F(ConfigStoreTest, SetFileIdKeepsTheNewIdEvenWhenTheWriteFails) {
  WriteKey(CompleteKey());
  // Reading into the shared record sets the cached id to 7.
  ASSERT_TRUE(ReadSettings(Settings()));
  // A lock file that cannot be opened for writing makes every change fail
  // while reads still work.
  fs::create_directory(RegistryFile().string() + ".lock");
  EXPECT_FALSE(SetFileId(8));
  // The cache holds 8 while the file still holds 7.
  EXPECT_EQ(8, GetFileId());
  EXPECT_EQ(std::vector<std::string>({"0, Error writing 8 into registry value FileId: Is a directory", ""}),
            LogEntries(dir_.Log()));
  EXPECT_EQ(7, RegReadDword("FileId", -1));

  fs::remove(RegistryFile().string() + ".lock");
  // Once the lock folder is gone, the next write succeeds and the file follows the cache.
  EXPECT_TRUE(SetFileId(9));
  EXPECT_EQ(9, GetFileId());
  EXPECT_EQ(9, RegReadDword("FileId", -1));
}

TEST_F(ConfigStoreTest, SetFileIdWithoutTheKeyReportsTheOpenFailure) {
  // The id 3 is replaced by 4 even though the key cannot be opened.
  Settings().FileId = 3;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(SetFileId(4));
  EXPECT_EQ(kKeyOpenBox, testing::internal::GetCapturedStderr());
  EXPECT_EQ(4, GetFileId());
  EXPECT_EQ(std::vector<std::string>({"0, Error opening registry: No such file or directory", ""}),
            LogEntries(dir_.Log()));
}

TEST_F(ConfigStoreTest, RegDeleteSetting) {
  WriteKey({RegValue::Dword("FirstTime", 1)});
  // An empty name fails without logging anything.
  EXPECT_FALSE(RegDeleteSetting(""));
  EXPECT_EQ("", dir_.Log());
  // The name matches in any letter case, and a second delete of the same value fails and logs the
  // system error.
  EXPECT_TRUE(RegDeleteSetting("firstTime"));
  EXPECT_EQ(std::string::npos, ReadFile(RegistryFile()).find("FirstTime"));
  EXPECT_FALSE(RegDeleteSetting("firstTime"));
  EXPECT_EQ(std::vector<std::string>({"0, Error deleting firstTime from registry: No such file or directory", ""}),
            LogEntries(dir_.Log()));
}

TEST_F(ConfigStoreTest, RegWriteDwordWritesAFourByteNumber) {
  WriteKey({InstallerText("PortNumber", "80")});
  // The text value is replaced by a dword under its stored spelling, and -2 is written as
  // fffffffe.
  EXPECT_TRUE(RegWriteDword("portnumber", -2));
  EXPECT_NE(std::string::npos, ReadFile(RegistryFile()).find("\"PortNumber\"=dword:fffffffe"));
  EXPECT_EQ(-2, RegReadDword("PortNumber", 0));
}

}  // namespace
