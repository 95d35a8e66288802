/*
 * Exercises the registry API against a real file in a temporary folder, named through
 * DOCUVELLE_REGISTRY. Each test makes public calls and then inspects or writes the file text
 * directly. The tests cover the serialized form of each value, case-insensitive names, parse
 * errors reported with their line, refused names, deletion rules, buffer sizes, permissions and
 * symbolic links, and concurrent writers. The concurrent cases include two forked writers and one
 * killed in the middle of a write. SetUp sets the variable before each test, and forked children
 * inherit it, so every process in a test uses the same file.
 */
#include "platform/Registry.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "tests/support/TestSupport.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

// A nested path; creating it makes a section for each of its three ancestors too.
constexpr const char* kServerKey = "Software\\Tarnwick Software\\Docuvelle\\Server";
// Includes the newline, so expected file texts can be built by concatenation.
constexpr const char* kHeader = "Windows Registry Editor Version 5.00\n";

std::vector<unsigned char> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

class RegistryTest : public ::testing::Test {
 protected:
  // Overwrites any value already in the environment. The etc folder does not exist yet, so the
  // first write must create it.
  void SetUp() override { ::setenv("DOCUVELLE_REGISTRY", File().c_str(), 1); }
  void TearDown() override { ::unsetenv("DOCUVELLE_REGISTRY"); }

  fs::path File() const { return dir_.Path() / "etc" / "registry.reg"; }

  // Uses EXPECT rather than ASSERT, so a failed create is reported and the test goes on.
  RegistryKey CreateKey(const std::string& path) {
    RegistryKey key;
    bool created = false;
    EXPECT_EQ(0, RegistryKey::Create(path, &key, &created));
    return key;
  }

  RegistryValue Read(const RegistryKey& key, const std::string& name, int expected = 0) {
    RegistryValue value;
    // Callers pass a large buffer, 1000000 bytes, so only an expected error such as ENOENT stops a
    // read.
    EXPECT_EQ(expected, key.Query(name, 1000000, &value)) << name;
    return value;
  }

  TempDir dir_;
};

TEST_F(RegistryTest, PathComesFromTheEnvironmentElseEtc) {
  EXPECT_EQ(File().string(), RegistryFilePath());
  ::unsetenv("DOCUVELLE_REGISTRY");
  EXPECT_EQ("/etc/docuvelle/registry.reg", RegistryFilePath());
}

// Open with no file gives ENOENT and creates nothing. The first Create writes every ancestor, and
// repeating it reports that nothing was created.
TEST_F(RegistryTest, MissingFileIsAnEmptyRegistryAndTheFirstChangeCreatesIt) {
  RegistryKey key;
  EXPECT_EQ(ENOENT, RegistryKey::Open(kServerKey, &key));
  EXPECT_FALSE(fs::exists(File()));

  bool created = false;
  ASSERT_EQ(0, RegistryKey::Create(kServerKey, &key, &created));
  EXPECT_TRUE(created);
  EXPECT_EQ(std::string(kHeader) +
                "\n[HKEY_LOCAL_MACHINE\\Software]\n"
                "\n[HKEY_LOCAL_MACHINE\\Software\\Tarnwick Software]\n"
                "\n[HKEY_LOCAL_MACHINE\\Software\\Tarnwick Software\\Docuvelle]\n"
                "\n[HKEY_LOCAL_MACHINE\\Software\\Tarnwick Software\\Docuvelle\\Server]\n",
            ReadFile(File()));

  ASSERT_EQ(0, RegistryKey::Create(kServerKey, &key, &created));
  EXPECT_FALSE(created);
  EXPECT_EQ(0, RegistryKey::Open("Software\\Tarnwick Software", &key));
}

TEST_F(RegistryTest, ValuesKeepTheirTypeAndBytesInTheirReadableForm) {
  struct Case {
    std::string name;
    std::uint32_t type;
    std::string bytes;
    std::string line;
    std::string readBack;  // the bytes that come back
  };
  const std::string nul(1, '\0');
  const std::string utf8 = "/srv/M\xC3\xBCller \xE2\x82\xAC \xF0\x9F\x93\x84";  // two, three and four bytes
  // Each case gives the bytes stored, the line expected in the file, and the bytes expected on
  // read. Those differ only where a quoted text gains a NUL, as "/opt/a" does.
  const std::vector<Case> cases = {
      // Printable texts are plain text, with or without their NUL; both read
      // back with it.
      {"MainPath", REG_SZ, "/opt/a", "\"MainPath\"=\"/opt/a\"", "/opt/a" + nul},
      {"WithNul", REG_SZ, "/opt/b" + nul, "\"WithNul\"=\"/opt/b\"", "/opt/b" + nul},
      {"Quoted", REG_SZ, "C:\\x \"y\"" + nul, "\"Quoted\"=\"C:\\\\x \\\"y\\\"\"", "C:\\x \"y\"" + nul},
      {"Empty", REG_SZ, "", "\"Empty\"=\"\"", nul},
      {"Utf8", REG_SZ, utf8, "\"Utf8\"=\"" + utf8 + "\"", utf8 + nul},
      // Anything an editor would break or re-encode stays hex(1) and exact.
      {"TwoNuls", REG_SZ, "a" + nul + nul, "\"TwoNuls\"=hex(1):61,00,00", "a" + nul + nul},
      {"Inner", REG_SZ, "a" + nul + "b", "\"Inner\"=hex(1):61,00,62", "a" + nul + "b"},
      {"Broken", REG_SZ, "a\nb" + nul, "\"Broken\"=hex(1):61,0a,62,00", "a\nb" + nul},
      {"Return", REG_SZ, "a\r", "\"Return\"=hex(1):61,0d", "a\r"},
      {"Tab", REG_SZ, "a\tb", "\"Tab\"=hex(1):61,09,62", "a\tb"},
      {"Delete", REG_SZ, "a\x7f", "\"Delete\"=hex(1):61,7f", "a\x7f"},
      {"C1", REG_SZ, "a\xC2\x85", "\"C1\"=hex(1):61,c2,85", "a\xC2\x85"},
      {"LineSeparator", REG_SZ, "a\xE2\x80\xA8", "\"LineSeparator\"=hex(1):61,e2,80,a8", "a\xE2\x80\xA8"},
      {"Latin1", REG_SZ, "M\xFCller", "\"Latin1\"=hex(1):4d,fc,6c,6c,65,72", "M\xFCller"},
      {"Overlong", REG_SZ, "\xC0\xAF", "\"Overlong\"=hex(1):c0,af", "\xC0\xAF"},
      {"Surrogate", REG_SZ, "\xED\xA0\x80", "\"Surrogate\"=hex(1):ed,a0,80", "\xED\xA0\x80"},
      {"Cut", REG_SZ, "\xE2\x82", "\"Cut\"=hex(1):e2,82", "\xE2\x82"},
      {"Beyond", REG_SZ, "\xF4\x90\x80\x80", "\"Beyond\"=hex(1):f4,90,80,80", "\xF4\x90\x80\x80"},
      // Other types keep their own forms.
      {"Expand", REG_EXPAND_SZ, "%a%" + nul, "\"Expand\"=hex(2):25,61,25,00", "%a%" + nul},
      {"Port", REG_DWORD, std::string("\x50\x1f\0\0", 4), "\"Port\"=dword:00001f50", std::string("\x50\x1f\0\0", 4)},
      {"Short", REG_DWORD, "\x01\x02", "\"Short\"=hex(4):01,02", "\x01\x02"},
      {"Blob", REG_BINARY, "", "\"Blob\"=hex(3):", ""},
      {"Multi", 7, "a" + nul + "b" + nul + nul, "\"Multi\"=hex(7):61,00,62,00,00", "a" + nul + "b" + nul + nul},
      {"", REG_SZ, "default" + nul, "@=\"default\"", "default" + nul},
  };
  RegistryKey key = CreateKey(kServerKey);
  // All values are set first and the file is read once, so every line must survive the later
  // writes.
  for (const Case& c : cases) ASSERT_EQ(0, key.Set(c.name, c.type, c.bytes.data(), c.bytes.size())) << c.name;

  std::string text = ReadFile(File());
  for (const Case& c : cases) {
    // The newlines on both sides make the whole line match, not part of a longer one.
    EXPECT_NE(std::string::npos, text.find("\n" + c.line + "\n")) << c.line << " in\n" << text;
    RegistryValue value = Read(key, c.name);
    EXPECT_EQ(c.type, value.type) << c.name;
    EXPECT_EQ(Bytes(c.readBack), value.data) << c.name;
  }
}

// The file holds hex(1) texts written earlier. The first change rewrites it, turning MainPath into
// a quoted text while the text with a line break stays hex(1).
TEST_F(RegistryTest, TextsOfEarlierFilesInHexReadAsWrittenAndBecomePlainTextOnTheNextChange) {
  WriteFile(File(), std::string(kHeader) +
                        "\n[HKEY_LOCAL_MACHINE\\A]\n"
                        "\"MainPath\"=hex(1):2f,6f,70,74,2f,61\n"
                        "\"Lines\"=hex(1):61,0a,62\n");
  RegistryKey key;
  ASSERT_EQ(0, RegistryKey::Open("A", &key));
  // Before any write the hex(1) bytes come back as stored: six bytes, no NUL.
  EXPECT_EQ(Bytes("/opt/a"), Read(key, "MainPath").data);

  ASSERT_EQ(0, key.SetDword("FileId", 1));
  EXPECT_EQ(std::string(kHeader) +
                "\n[HKEY_LOCAL_MACHINE\\A]\n"
                "\"MainPath\"=\"/opt/a\"\n"
                "\"Lines\"=hex(1):61,0a,62\n"
                "\"FileId\"=dword:00000001\n",
            ReadFile(File()));
  // After the rewrite, MainPath reads back from the quoted form with the NUL appended: seven
  // bytes.
  EXPECT_EQ(Bytes(std::string("/opt/a\0", 7)), Read(key, "MainPath").data);
  EXPECT_EQ(Bytes("a\nb"), Read(key, "Lines").data);
}

TEST_F(RegistryTest, NamesCompareWithoutCaseAndKeepTheirFirstCase) {
  RegistryKey key = CreateKey(kServerKey);
  ASSERT_EQ(0, key.SetDword("FirstTime", 1));

  RegistryKey other;
  // A second handle opened with a different case reaches the same key. Writing "FIRSTTIME" through
  // it replaces the value but keeps the stored spelling, and Create with "SOFTWARE" reuses
  // "Software".
  ASSERT_EQ(0, RegistryKey::Open("SOFTWARE\\tarnwick software\\DOCUVELLE\\server", &other));
  EXPECT_EQ(Bytes(std::string("\1\0\0\0", 4)), Read(other, "firstTime").data);
  ASSERT_EQ(0, other.SetDword("FIRSTTIME", 2));
  ASSERT_EQ(0, RegistryKey::Create("SOFTWARE\\Microsoft\\Windows", &other, nullptr));

  std::string text = ReadFile(File());
  EXPECT_NE(std::string::npos, text.find("\"FirstTime\"=dword:00000002")) << text;
  EXPECT_EQ(std::string::npos, text.find("FIRSTTIME")) << text;
  EXPECT_NE(std::string::npos, text.find("[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows]")) << text;
  EXPECT_EQ(std::string::npos, text.find("SOFTWARE")) << text;

  EXPECT_EQ(ENOENT, other.DeleteValue("nothing"));
  ASSERT_EQ(0, key.DeleteValue("FIRSTtime"));
  Read(key, "FirstTime", ENOENT);
}

TEST_F(RegistryTest, ReadsWhatAnAdministratorWrites) {
  // Combines a leading marker, CRLF line ends, a comment, an indented hex continuation, a
  // two-digit dword for the default value, and a repeated name whose later line, hex(0) with no
  // bytes, wins.
  WriteFile(File(),
            "\xEF\xBB\xBFWindows Registry Editor Version 5.00\r\n"
            "\r\n"
            "; the server's settings\r\n"
            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Tarnwick Software\\Docuvelle\\Server]\r\n"
            "\"Path\"=\"C:\\\\Program Files\"\r\n"
            "\"Raw\"=hex:de,ad,\\\r\n"
            "  be,ef\r\n"
            "@=dword:2a\r\n"
            "\"Raw\"=hex(0):\r\n");
  RegistryKey key;
  ASSERT_EQ(0, RegistryKey::Open(kServerKey, &key));
  EXPECT_EQ(Bytes(std::string("C:\\Program Files\0", 17)), Read(key, "path").data);
  RegistryValue raw = Read(key, "Raw");  // the later line of a name wins
  EXPECT_EQ(REG_NONE, raw.type);
  EXPECT_TRUE(raw.data.empty());
  EXPECT_EQ(Bytes(std::string("\x2a\0\0\0", 4)), Read(key, "").data);

  // Keys named only through a subkey exist, as they would after an import.
  EXPECT_EQ(0, RegistryKey::Open("Software\\Tarnwick Software", &key));
  // ENOTEMPTY because the Server path below it still exists.
  EXPECT_EQ(ENOTEMPTY, RegistryKey::DeleteKey("Software\\Tarnwick Software"));

  // hex: without a type reads as REG_BINARY.
  WriteFile(File(), "Windows Registry Editor Version 5.00\n[HKEY_LOCAL_MACHINE\\A]\n\"Bin\"=hex:01,02\n");
  ASSERT_EQ(0, RegistryKey::Open("A", &key));
  RegistryValue binary = Read(key, "Bin");
  EXPECT_EQ(REG_BINARY, binary.type);
  EXPECT_EQ(Bytes("\x01\x02"), binary.data);
}

TEST_F(RegistryTest, AFileItCannotParseIsNeitherReadNorOverwrittenAndItsLineIsNamed) {
  struct Case {
    std::string text;
    int line;
    std::string reason;
  };
  const std::string header = kHeader;
  const std::string key = header + "\n[HKEY_LOCAL_MACHINE\\A]\n";  // values start at line 4
  const std::vector<Case> cases = {
      {"REGEDIT4\n", 1, "the first line must be \"Windows Registry Editor Version 5.00\""},
      {"\n; settings\n[HKEY_LOCAL_MACHINE\\A]\n", 3, "the first line must be"},
      {"; only a comment\n", 1, "the first line must be"},
      {header + "[HKEY_CURRENT_USER\\A]\n", 2, "a key must lie below HKEY_LOCAL_MACHINE"},
      {header + "[HKEY_LOCAL_MACHINE\\A\n", 2, "a key line must end in \"]\""},
      {header + "[HKEY_LOCAL_MACHINE\\A\\\\B]\n", 2, "a key name has an empty part"},
      {header + "\"Orphan\"=dword:1\n", 2, "a value must follow the line of its key"},
      {key + "\"x\"=dword:123456789\n", 4, "dword: must be followed by 1 to 8 hexadecimal digits"},
      {key + "\"x\"=hex:1,2g\n", 4, "bytes must be pairs of hexadecimal digits"},
      {key + "\"x\"=hex:01,\\\n  02\n\"y\"=hex(1 ):61\n", 6, "hex( must be followed by a hexadecimal type"},
      {key + "\"x\"=hex:01,\\\n  0x2\n", 4, "bytes must be pairs of hexadecimal digits"},
      {key + "\"x\"=\"open\n", 4, "the text has no closing quote (write \\\" for a quote in it)"},
      {key + "\"x\"=\"a\"b\"\n", 4, "something follows the text's closing quote"},
      {key + "\"x=1\n", 4, "the value name has no closing quote"},
      {key + "\"x\" 1\n", 4, "\"=\" must follow the value name"},
      {key + "\"x\"=-\n", 4, "the value must be \"text\", dword:, hex: or hex(type):"},
      {key + "x=1\n", 4, "neither a [key] line"},
      {key + "\r\n\"a\"=\"1\"\r\n\"b\"=\"2\r\n", 6, "the text has no closing quote"},
  };
  for (const Case& c : cases) {
    WriteFile(File(), c.text);
    RegistryKey opened;
    EXPECT_EQ(EINVAL, RegistryKey::Open("A", &opened)) << c.text;
    EXPECT_EQ(EINVAL, RegistryKey::Create("A", &opened, nullptr)) << c.text;
    // Both the refused Open and the refused Create leave the file byte for byte as it was.
    EXPECT_EQ(c.text, ReadFile(File()));

    std::optional<std::string> problem = RegistryFileProblem();
    ASSERT_TRUE(problem.has_value()) << c.text;
    // The report starts with the file path and line number, and the reason follows.
    const std::string where = File().string() + ", line " + std::to_string(c.line) + ": ";
    EXPECT_EQ(where, problem->substr(0, where.size())) << *problem;
    EXPECT_NE(std::string::npos, problem->find(c.reason, where.size())) << *problem;
  }
}

TEST_F(RegistryTest, AProblemIsReportedOnlyForAFileThatCannotBeRead) {
  EXPECT_FALSE(RegistryFileProblem().has_value()) << "a missing file is an empty registry";
  CreateKey("A");
  EXPECT_FALSE(RegistryFileProblem().has_value());

  fs::remove(File());
  fs::create_directories(File());
  // A folder in place of the file is reported with the system's error text.
  EXPECT_EQ(File().string() + ": Is a directory", RegistryFileProblem());
}

TEST_F(RegistryTest, NamesTheFileCannotHoldAreRefused) {
  RegistryKey key = CreateKey("A");
  // Refused: an empty path, a leading or trailing backslash, an empty part, and a line break.
  for (const char* path : {"", "\\A", "A\\", "A\\\\B", "A\nB"}) {
    EXPECT_EQ(EINVAL, RegistryKey::Create(path, &key, nullptr)) << path;
  }
  EXPECT_EQ(EINVAL, key.SetDword("two\nlines", 1));
}

TEST_F(RegistryTest, KeysWithSubkeysAreNotDeleted) {
  RegistryKey server = CreateKey(kServerKey);
  // The parent cannot go while Server exists. Deleting Server succeeds once, and the parent can
  // then be deleted through a different case.
  EXPECT_EQ(ENOTEMPTY, RegistryKey::DeleteKey("Software\\Tarnwick Software\\Docuvelle"));
  EXPECT_EQ(0, RegistryKey::DeleteKey(kServerKey));
  EXPECT_EQ(ENOENT, RegistryKey::DeleteKey(kServerKey));
  EXPECT_EQ(0, RegistryKey::DeleteKey("SOFTWARE\\Tarnwick Software\\Docuvelle"));

  // A key deleted under an open handle: its operations fail, nothing revives it.
  RegistryValue value;
  // A handle to a deleted key fails with ENOENT. Its SetDword must not recreate the key, which the
  // later Open confirms.
  EXPECT_EQ(ENOENT, server.Query("FileId", 261, &value));
  EXPECT_EQ(ENOENT, server.SetDword("FileId", 1));
  RegistryKey gone;
  EXPECT_EQ(ENOENT, RegistryKey::Open(kServerKey, &gone));
}

TEST_F(RegistryTest, AValueLargerThanTheBufferGivesItsTypeButNoData) {
  RegistryKey key = CreateKey("A");
  // 260 characters plus the appended NUL make 261 bytes. A 261-byte buffer fits them; a 260-byte
  // buffer gives ERANGE, with the type set and no data.
  std::string text(260, 'x');
  ASSERT_EQ(0, key.SetString("Text", text));  // reads back with its NUL
  RegistryValue value;
  EXPECT_EQ(0, key.Query("Text", 261, &value));
  EXPECT_EQ(261u, value.data.size());
  EXPECT_EQ(ERANGE, key.Query("Text", 260, &value));
  EXPECT_EQ(REG_SZ, value.type);
  EXPECT_TRUE(value.data.empty());
}

TEST_F(RegistryTest, ChangesKeepThePermissionsAndGoThroughASymbolicLink) {
  CreateKey("A");
  // The file is made owner read-write only. Writing through the link must keep the link a link and
  // leave the target's permissions as they were.
  fs::permissions(File(), fs::perms::owner_read | fs::perms::owner_write);
  fs::path link = dir_.Path() / "link.reg";
  fs::create_symlink(File(), link);
  ::setenv("DOCUVELLE_REGISTRY", link.c_str(), 1);

  RegistryKey key;
  ASSERT_EQ(0, RegistryKey::Open("A", &key));
  ASSERT_EQ(0, key.SetDword("x", 1));
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_NE(std::string::npos, ReadFile(File()).find("\"x\"=dword:00000001"));
  EXPECT_EQ(fs::perms::owner_read | fs::perms::owner_write, fs::status(File()).permissions());
}

TEST_F(RegistryTest, AWriterRemovesWhatADeadWriterLeftBehind) {
  CreateKey("A");
  // The six-character suffix matches a writer's temporary and is removed; the longer
  // ".new-keep-me" is left alone.
  fs::path stale = File().string() + ".new-Ab12Cd";
  fs::path unrelated = File().string() + ".new-keep-me";
  WriteFile(stale, "half a regis");
  WriteFile(unrelated, "x");
  RegistryKey key;
  ASSERT_EQ(0, RegistryKey::Open("A", &key));
  ASSERT_EQ(0, key.SetDword("x", 1));
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_TRUE(fs::exists(unrelated));
}

// Runs body in a child process that ends without running the test's
// destructors.
template <typename Body>
pid_t InChild(Body body) {
  pid_t pid = ::fork();
  if (pid == 0) {
    // _exit skips destructors, so the child's copy of the fixture does not delete the shared
    // folder.
    body();
    ::_exit(0);
  }
  return pid;
}

int WaitForChild(pid_t pid) {
  int status = 0;
  ::waitpid(pid, &status, 0);
  return status;
}

TEST_F(RegistryTest, WritersInTwoProcessesDoNotLoseEachOthersValues) {
  CreateKey("A");
  // Each child makes 40 separate read-modify-write changes. If writes were not serialized, one
  // process could overwrite the other's additions, and some of the 80 names would be missing.
  auto writer = [](const std::string& prefix) {
    return [prefix] {
      RegistryKey key;
      if (RegistryKey::Open("A", &key) != 0) ::_exit(1);
      for (int i = 0; i < 40; ++i) {
        // Exit codes 1 and 2 tell a failed open from a failed write; either one fails the parent's
        // check.
        if (key.SetDword(prefix + std::to_string(i), static_cast<std::uint32_t>(i)) != 0) ::_exit(2);
      }
    };
  };
  pid_t first = InChild(writer("first"));
  pid_t second = InChild(writer("second"));
  EXPECT_EQ(0, WaitForChild(first));
  EXPECT_EQ(0, WaitForChild(second));

  RegistryKey key;
  ASSERT_EQ(0, RegistryKey::Open("A", &key));
  for (int i = 0; i < 40; ++i) {
    Read(key, "first" + std::to_string(i));
    Read(key, "second" + std::to_string(i));
  }
}

std::string Payload(unsigned version) {
  // The letter depends on the version, so versions differ all the way through. Version 27, for
  // example, gives 300000 'b' then "27".
  return std::string(300000, static_cast<char>('a' + version % 26)) + std::to_string(version);
}

// Takes the number after the 300000 letters and rebuilds that version's payload. A cut or mixed
// text fails the comparison.
bool IsSomePayload(const std::vector<unsigned char>& data) {
  std::string text(data.begin(), data.end());
  if (!text.empty() && text.back() == '\0') text.pop_back();  // a text reads back with its NUL
  if (text.size() <= 300000) return false;
  unsigned version = static_cast<unsigned>(std::strtoul(text.c_str() + 300000, nullptr, 10));
  return text == Payload(version);
}

bool TemporaryExists(const fs::path& folder) {
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().filename().string().find(".new-") != std::string::npos) return true;
  }
  return false;
}

TEST_F(RegistryTest, AWriterKilledInTheMiddleOfAWriteLeavesACompleteRegistry) {
  RegistryKey key = CreateKey("A");
  ASSERT_EQ(0, key.SetString("Payload", Payload(0)));
  for (int round = 0; round < 8; ++round) {
    // A write by this process between rounds also removes what the killed writer left, as the test
    // that follows checks.
    ASSERT_EQ(0, key.SetDword("Round", static_cast<std::uint32_t>(round)));  // clears the last round's leftovers
    pid_t writer = InChild([] {
      RegistryKey mine;
      if (RegistryKey::Open("A", &mine) != 0) return;
      // The child writes new versions until it is killed.
      for (unsigned version = 1;; ++version) mine.SetString("Payload", Payload(version));
    });
    // Kill it while its temporary file exists, that is in the middle of a write.
    int status = 0;
    // waitpid with WNOHANG returns 0 while the child is still running. If the child ended by
    // itself, the assertion stops the wait instead of spinning forever.
    while (!TemporaryExists(File().parent_path())) {
      ASSERT_EQ(0, ::waitpid(writer, &status, WNOHANG)) << "the writer ended by itself";
    }
    ::kill(writer, SIGKILL);
    WaitForChild(writer);

    RegistryValue value;
    ASSERT_EQ(0, key.Query("Payload", 1000000, &value)) << "round " << round;
    EXPECT_EQ(REG_SZ, value.type);
    // Whatever moment the kill hit, the file holds one complete version.
    EXPECT_TRUE(IsSomePayload(value.data)) << "round " << round;
  }
  ASSERT_EQ(0, key.SetDword("After", 1));
  // One more write by a live process leaves no temporary file behind.
  EXPECT_FALSE(TemporaryExists(File().parent_path()));
}

}  // namespace
}  // namespace platform
