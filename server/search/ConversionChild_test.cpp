/*
 * Runs ConvertDocument in-process against the interpreter under a fixed install path, with
 * standard output captured and the log written to a temporary current directory. The tests check
 * each device's output format, the extracted text, the timing lines, conversions that fail with or
 * without pages, folder names with special characters, and that a document can neither read nor
 * create files outside its own.
 */
#include "server/search/ConversionChild.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>

#include "server/shell/ServerSettings.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::WriteFile;

constexpr const char* kDocument = testsupport::kOnePageDocument;

// The compression of a little-endian TIFF's first image: 3 is CCITT G3,
// 4 is CCITT G4, 1 uncompressed (the 24-bit colour device); 0 when the
// bytes are no such TIFF.
int TiffCompression(const std::string& tiff) {
  // Reads size bytes at offset at as a little-endian unsigned value, or 0 when they would run past
  // the end: bytes 08 00 00 00 at offset 4 give 8.
  auto read = [&](std::size_t at, int size) -> std::uint32_t {
    if (at + size > tiff.size()) return 0;
    std::uint32_t value = 0;
    // Goes from the highest byte down, shifting each one in below the previous bytes.
    for (int i = size - 1; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(tiff[at + i]);
    return value;
  };
  if (tiff.compare(0, 4, std::string("II*\0", 4)) != 0) return 0;
  // Bytes 4 to 7 give the offset of the first directory; its first two bytes are the entry count.
  const std::uint32_t directory = read(4, 4);
  const std::uint32_t entries = read(directory, 2);
  for (std::uint32_t i = 0; i < entries; ++i) {
    // Entries are 12 bytes each and start after the two-byte count.
    const std::size_t entry = directory + 2 + 12 * i;
    // For the entry whose tag is 259, this returns the two-byte value found 8 bytes into it.
    if (read(entry, 2) == 259) return static_cast<int>(read(entry + 8, 2));
  }
  return 0;
}

class ConvertDocumentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test needs the interpreter installed at this path.
    Settings().GSPath = "/usr/share/ghostscript";
    // Every test starts from the one-page document 12.ps; some tests overwrite it.
    WriteFile(DocumentPath(), kDocument);
  }
  std::string DocumentPath() const { return (data_.Path() / "12.ps").string(); }
  std::string OutputPath(const std::string& name = "12.out") const { return (data_.Path() / name).string(); }
  const std::string& Stdout() const { return stdout_; }

  // Converts with stdout captured.
  bool Convert(const std::string& documentPath, const std::string& device, const std::string& outputPath) {
    ::testing::internal::CaptureStdout();
    // Capture starts before the conversion and ends after it, because the interpreter writes to
    // standard output.
    const bool converted = ConvertDocument(documentPath, device, outputPath);
    stdout_ = ::testing::internal::GetCapturedStdout();
    return converted;
  }

  // The log goes to this temporary current directory, kept apart from the documents in data_.
  testsupport::TempCurrentDir logFolder_;
  testsupport::TempDir data_;
  std::string stdout_;
};

TEST_F(ConvertDocumentTest, EachDeviceWritesItsFormat) {
  // 0: a PDF; else the TIFF compression: 3 CCITT G3, 4 CCITT G4, 1 none.
  for (const auto& [device, compression] : {std::pair<const char*, int>{"pdfwrite", 0}, {"tiffg3", 3}, {"tiffg4", 4},
                                            {"tiff24nc", 1}}) {
    const std::string output = OutputPath(std::string(device) + ".out");
    ASSERT_TRUE(Convert(DocumentPath(), device, output)) << device;
    if (compression == 0) {
      // rfind with start 0 checks only the prefix.
      EXPECT_EQ(ReadFile(output).rfind("%PDF-", 0), 0u);
    } else {
      EXPECT_EQ(TiffCompression(ReadFile(output)), compression) << device;
    }
  }
  // Converting must leave the source document unchanged.
  EXPECT_EQ(ReadFile(DocumentPath()), kDocument);
}

TEST_F(ConvertDocumentTest, TheTextDeviceWritesTheDocumentsText) {
  // Two pages, each with a line of text, so both must appear in the text output.
  WriteFile(DocumentPath(), "%!PS\n/Helvetica findfont 14 scalefont setfont 72 700 moveto (Hello archive world) show\n"
                            "showpage\n72 700 moveto (Second page) show showpage\n");
  ASSERT_TRUE(Convert(DocumentPath(), "txtwrite", OutputPath()));
  const std::string text = ReadFile(OutputPath());
  EXPECT_NE(text.find("Hello archive world"), std::string::npos) << text;
  EXPECT_NE(text.find("Second page"), std::string::npos) << text;
}

TEST_F(ConvertDocumentTest, TheInterpreterStepsAreTimedOnStandardOutput) {
  ASSERT_TRUE(Convert(DocumentPath(), "tiffg4", OutputPath()));
  // Exactly the two timing lines, and nothing else, must appear.
  EXPECT_TRUE(::testing::internal::RE::PartialMatch(
      Stdout(), ::testing::internal::RE("^init cmd time = [0-9]+ millisecs\nbegin cmd time = [0-9]+ millisecs\n$")))
      << Stdout();
}

TEST_F(ConvertDocumentTest, AFailedConversionWithoutOutputIsFalse) {
  WriteFile(DocumentPath(), "%!PS\nnosuchoperator\n");
  // An undefined operator before any page means no output, so the result is false.
  EXPECT_FALSE(Convert(DocumentPath(), "tiffg4", OutputPath()));
  EXPECT_FALSE(fs::exists(OutputPath()));
  EXPECT_NE(logFolder_.Log().find(",0, GhostScript::ConvertPostScriptToTIFF() - Error converting postscript file " +
                                  DocumentPath() + "\n"),
            std::string::npos);
  // The job's error text went through the callback.
  EXPECT_NE(Stdout().find("undefined"), std::string::npos) << Stdout();
}

TEST_F(ConvertDocumentTest, PagesWrittenBeforeAnErrorStillCount) {
  // One complete page comes before the error, so the result is true.
  WriteFile(DocumentPath(), std::string(kDocument) + "nosuchoperator\n");
  EXPECT_TRUE(Convert(DocumentPath(), "pdfwrite", OutputPath()));
  EXPECT_TRUE(fs::exists(OutputPath()));
  EXPECT_NE(logFolder_.Log().find(",0, GhostScript::ConvertPostScriptToPDF() - Error converting postscript file"),
            std::string::npos);
}

TEST_F(ConvertDocumentTest, FolderNamesWithTheInterpretersSpecialCharactersWork) {
  // Parentheses and backslashes would end the command's string, "%" would
  // be a page-number format in the output file name.
  const fs::path folder = data_.Path() / "a(b)c\\d%de";
  WriteFile(folder / "5.ps", kDocument);
  ASSERT_TRUE(Convert((folder / "5.ps").string(), "pdfwrite", (folder / "5.pdf").string()));
  EXPECT_EQ(ReadFile(folder / "5.pdf").rfind("%PDF-", 0), 0u);
}

TEST_F(ConvertDocumentTest, ANameThatWouldPermitOtherFilesIsRefused) {
  // A "*" in the folder name makes the conversion return false and write nothing.
  const fs::path folder = data_.Path() / "star*";
  WriteFile(folder / "5.ps", kDocument);
  EXPECT_FALSE(Convert((folder / "5.ps").string(), "pdfwrite", (folder / "5.pdf").string()));
  EXPECT_FALSE(fs::exists(folder / "5.pdf"));
}

TEST_F(ConvertDocumentTest, ADocumentCannotReachOtherFiles) {
  const fs::path secret = data_.Path() / "secret.txt";
  WriteFile(secret, "topsecretword");
  // The document tries to read the secret and print it, then to create "planted", and only then
  // draws its page.
  WriteFile(DocumentPath(), "%!PS\n(" + secret.string() + ") (r) file 100 string readstring pop print flush\n" +
                                "(" + (data_.Path() / "planted").string() + ") (w) file closefile\n" + kDocument);
  // The result is false even though a page follows the file operations.
  EXPECT_FALSE(Convert(DocumentPath(), "tiffg4", OutputPath()));
  EXPECT_EQ(Stdout().find("topsecretword"), std::string::npos);
  EXPECT_EQ(logFolder_.Log().find("topsecretword"), std::string::npos);
  // The secret appears neither on standard output nor in the log, and no file was created.
  EXPECT_FALSE(fs::exists(data_.Path() / "planted"));
}

}  // namespace
