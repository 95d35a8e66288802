// The files the stores write are plain gdbm databases: gdbm's own tool
// reads them and shows the record layouts byte for byte.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "server/stores/Dictionary.h"
#include "server/stores/DocumentInfoFile.h"
#include "tests/support/StoresSandbox.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using testsupport::FindProgram;

// Runs gdbmtool on the file, read-only, with the commands on its input,
// and gives what it prints.
std::string Gdbmtool(const fs::path& file, const std::string& commands) {
  // An empty path means gdbmtool was not found: the test fails with the hint and nothing is run.
  const fs::path program = FindProgram("gdbmtool");
  EXPECT_FALSE(program.empty()) << "gdbmtool is not installed (Debian package gdbmtool)";
  if (program.empty()) return {};
  // Runs in the file's folder with the commands as standard input; -r keeps the tool from writing
  // the file.
  testsupport::Process tool(program, {"-r", file.string()}, file.parent_path(), {}, commands);
  EXPECT_EQ(tool.Wait(), 0) << tool.Stderr();
  return tool.Stdout();
}

// Each alphabet character adds six bits; whenever eight or more wait, the oldest eight become a
// byte, so four characters give three bytes.
std::string DecodeBase64(const std::string& text) {
  static const std::string kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string bytes;
  unsigned bits = 0;
  int count = 0;
  for (char c : text) {
    const auto position = kAlphabet.find(c);
    if (position == std::string::npos) continue;  // padding and line breaks
    // Bits older than the pending ones shift out of the top of the unsigned and are never read
    // again.
    bits = (bits << 6) | static_cast<unsigned>(position);
    count += 6;
    if (count >= 8) {
      count -= 8;
      bytes += static_cast<char>((bits >> count) & 0xFFu);
    }
  }
  return bytes;
}

// Every record of the file as gdbmtool exports it in its text form: a
// "#:len=N" line, then the bytes in base64, key and value in turn.
std::map<std::string, std::string> ExportedRecords(const fs::path& file) {
  // The export goes to a text file beside the database, which is read and then removed.
  const fs::path exported = file.string() + ".txt";
  Gdbmtool(file, "export " + exported.string() + " ascii\n");
  std::istringstream lines(testsupport::ReadFile(exported));
  fs::remove(exported);
  std::vector<std::string> data;
  std::string line;
  while (std::getline(lines, line)) {
    // A length header opens a new datum; the base64 lines after it, skipping other comment lines,
    // are joined onto it.
    if (line.rfind("#:len=", 0) == 0) {
      data.emplace_back();
    } else if (!line.empty() && line[0] != '#' && !data.empty()) {
      data.back() += line;
    }
  }
  std::map<std::string, std::string> records;
  // Data alternate key then value; a last datum without a partner is dropped.
  for (std::size_t i = 0; i + 1 < data.size(); i += 2) records[DecodeBase64(data[i])] = DecodeBase64(data[i + 1]);
  return records;
}

std::string Le(std::int32_t number) { return std::string(IndexDatum(number).GetVal(), 4); }

TEST(GdbmToolTest, WordsFileHoldsWordKeysAndLittleEndianIds) {
  StoresSandbox sandbox;
  {
    // The inner scope destroys the dictionary so words.gdbm is closed before gdbmtool reads it.
    Dictionary dictionary(sandbox.Path().string(), true);
    ASSERT_TRUE(dictionary.opened());
    // The comma, the space and the digit all separate words, giving abc, de and f for document 3.
    dictionary.parseString("abc, de1f", 3);
    dictionary.parseString("word", 3);
    dictionary.parseString("word", 7);
    // The expected record for word holds 3 and 7 once each, in that order, though 3 is given
    // twice.
    dictionary.parseString("word", 3);
    dictionary.parseString("abc", 258);
  }
  const fs::path file = sandbox.Path() / "words.gdbm";
  const std::map<std::string, std::string> expected = {
      {"abc", Le(3) + Le(258)}, {"de", Le(3)}, {"f", Le(3)}, {"word", std::string("\x03\0\0\0\x07\0\0\0", 8)}};
  EXPECT_EQ(ExportedRecords(file), expected);
  // Telling gdbmtool the layout lets it print the two little-endian ids as numbers.
  EXPECT_NE(Gdbmtool(file, "define key string\ndefine content { int ids[2] }\nfetch abc\n").find("ids={ 3,258 }"),
            std::string::npos);
}

TEST(GdbmToolTest, TitlesFileHoldsIdKeysAndStampTitleZeroValues) {
  StoresSandbox sandbox;
  const fs::path file = sandbox.Path() / "docTitles.gdbm";
  std::int32_t stamp = 0;
  {
    DocumentInfoFile titles;
    ASSERT_TRUE(titles.Open(file.string(), true));
    ASSERT_TRUE(titles.Add("Titles", 12));
    stamp = titles.Find(12)->TimeStamp();
  }
  const std::map<std::string, std::string> expected = {
      {std::string("\x0C\0\0\0", 4), Le(stamp) + std::string("Titles\0", 7)}};
  EXPECT_EQ(ExportedRecords(file), expected);
  // Here the key is read as an int and the value as a stamp followed by a zero-ended string.
  EXPECT_NE(Gdbmtool(file, "define key int\ndefine content { int stamp, stringz title }\nfetch 12\n")
                .find("stamp=" + std::to_string(stamp) + ",title=Titles"),
            std::string::npos);
}

}  // namespace
