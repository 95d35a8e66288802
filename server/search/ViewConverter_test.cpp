#include "server/search/ViewConverter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>

#include "server/search/GhostScript.h"
#include "server/shell/ServerSettings.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::WriteFile;

constexpr const char* kDocument =
    "%!PS\n/Helvetica findfont 24 scalefont setfont 72 700 moveto (Docuvelle) show showpage\n";

// The compression of a little-endian TIFF's first image: 3 is CCITT G3,
// 4 is CCITT G4, 1 uncompressed (the 24-bit colour device); 0 when the
// bytes are no such TIFF.
int TiffCompression(const std::string& tiff) {
  auto read = [&](std::size_t at, int size) -> std::uint32_t {
    if (at + size > tiff.size()) return 0;
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(tiff[at + i]);
    return value;
  };
  if (tiff.compare(0, 4, std::string("II*\0", 4)) != 0) return 0;
  const std::uint32_t directory = read(4, 4);
  const std::uint32_t entries = read(directory, 2);
  for (std::uint32_t i = 0; i < entries; ++i) {
    const std::size_t entry = directory + 2 + 12 * i;
    if (read(entry, 2) == 259) return static_cast<int>(read(entry + 8, 2));
  }
  return 0;
}

class ViewConverterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Settings().GSPath = "/usr/share/ghostscript";
    WriteFile(DocumentPath(), kDocument);
  }
  std::string DocumentPath() const { return (data_.Path() / "12.ps").string(); }
  std::string Stdout() const { return stdout_; }

  // Converts with stdout captured.
  bool Convert(const std::string& documentPath, const std::string& type, std::string& outputPath) {
    ::testing::internal::CaptureStdout();
    const bool converted = ViewConverter().convert(ghostScript_, documentPath, type, outputPath);
    stdout_ = ::testing::internal::GetCapturedStdout();
    return converted;
  }

  testsupport::TempCurrentDir logFolder_;
  testsupport::TempDir data_;
  GhostScript ghostScript_;
  std::string stdout_;
};

struct TypeCase {
  const char* imageType;
  const char* extension;
  const char* device;  // written in the log's "converted" line
  int compression;     // 0: a PDF
};

class ViewConverterTypeTest : public ViewConverterTest, public ::testing::WithParamInterface<TypeCase> {};

TEST_P(ViewConverterTypeTest, ConvertsBesideTheDocumentWithTheTypesDevice) {
  const TypeCase& c = GetParam();
  std::string outputPath;
  ASSERT_TRUE(Convert(DocumentPath(), c.imageType, outputPath));
  EXPECT_EQ(outputPath, (data_.Path() / (std::string("12") + c.extension)).string());
  const std::string output = ReadFile(outputPath);
  if (c.compression == 0) {
    EXPECT_EQ(output.rfind("%PDF-", 0), 0u);
  } else {
    EXPECT_EQ(TiffCompression(output), c.compression);
  }
  const std::string converted = ",3, Postscript file " + DocumentPath() + " converted to " + outputPath + " format " +
                                c.device + ".\n";
  EXPECT_NE(logFolder_.Log().find(converted), std::string::npos) << logFolder_.Log();
  EXPECT_EQ(ReadFile(DocumentPath()), kDocument);
}

INSTANTIATE_TEST_SUITE_P(Types, ViewConverterTypeTest,
                         ::testing::Values(TypeCase{"pdfwrite", ".pdf", "pdfwrite", 0},
                                           TypeCase{"", ".pdf", "pdfwrite", 0},
                                           TypeCase{"tiffg3", ".tif", "tiffg3", 3},
                                           TypeCase{"tiffg4", ".tif", "tiffg4", 4},
                                           TypeCase{"tiff24nc", ".tif", "tiff24nc", 1},
                                           TypeCase{"PS", ".tif", "tiffg4", 4},
                                           TypeCase{"pdfwrite?x=1", ".tif", "tiffg4", 4}));

TEST_F(ViewConverterTest, UnknownTypesAreLoggedAndConvertedAsTiffG4) {
  std::string outputPath;
  ASSERT_TRUE(Convert(DocumentPath(), "PS", outputPath));
  EXPECT_NE(logFolder_.Log().find(",1, Invalid image format requested PS, conversion used format tiffg4.\n"),
            std::string::npos);
}

TEST_F(ViewConverterTest, PostScriptIsTheDocumentItself) {
  std::string outputPath;
  ASSERT_TRUE(Convert(DocumentPath(), "ps", outputPath));
  EXPECT_EQ(outputPath, DocumentPath());
  EXPECT_EQ(Stdout(), "");  // the interpreter did not run
  EXPECT_EQ(logFolder_.Log().find("converted"), std::string::npos);
}

TEST_F(ViewConverterTest, TheInterpreterStepsAreTimedOnStandardOutput) {
  std::string outputPath;
  ASSERT_TRUE(Convert(DocumentPath(), "tiffg4", outputPath));
  EXPECT_TRUE(::testing::internal::RE::PartialMatch(
      Stdout(), ::testing::internal::RE("^init cmd time = [0-9]+ millisecs\nbegin cmd time = [0-9]+ millisecs\n$")))
      << Stdout();
}

TEST_F(ViewConverterTest, APathWithoutDotIsRefused) {
  std::string outputPath = "something";
  EXPECT_FALSE(Convert((data_.Path() / "12").string(), "pdfwrite", outputPath));
  EXPECT_EQ(outputPath, "");
  EXPECT_NE(logFolder_.Log().find(",1, Invalid request to view file, " + (data_.Path() / "12").string() + ".\n"),
            std::string::npos);
}

TEST_F(ViewConverterTest, AFailedConversionWithoutOutputIsFalse) {
  WriteFile(DocumentPath(), "%!PS\nnosuchoperator\n");
  std::string outputPath;
  EXPECT_FALSE(Convert(DocumentPath(), "tiffg4", outputPath));
  EXPECT_FALSE(fs::exists(outputPath));
  EXPECT_NE(logFolder_.Log().find(",0, GhostScript::ConvertPostScriptToTIFF() - Error converting postscript file " +
                                  DocumentPath() + "\n"),
            std::string::npos);
  // The job's error text went through the callback.
  EXPECT_NE(Stdout().find("undefined"), std::string::npos) << Stdout();
}

TEST_F(ViewConverterTest, AFailedConversionThatLeftAFileStillCounts) {
  // One page is out before the error: the file is there and is sent.
  WriteFile(DocumentPath(), std::string(kDocument) + "nosuchoperator\n");
  std::string outputPath;
  EXPECT_TRUE(Convert(DocumentPath(), "pdfwrite", outputPath));
  EXPECT_TRUE(fs::exists(outputPath));
  const std::string log = logFolder_.Log();
  EXPECT_NE(log.find(",0, GhostScript::ConvertPostScriptToPDF() - Error converting postscript file"), std::string::npos);
  EXPECT_EQ(log.find("converted to"), std::string::npos);
}

TEST_F(ViewConverterTest, FolderNamesWithTheInterpretersSpecialCharactersWork) {
  // Parentheses and backslashes would end the command's string, "%" would
  // be a page-number format in the output file name.
  const fs::path folder = data_.Path() / "a(b)c\\d%de";
  WriteFile(folder / "5.ps", kDocument);
  std::string outputPath;
  ASSERT_TRUE(Convert((folder / "5.ps").string(), "pdfwrite", outputPath));
  EXPECT_EQ(outputPath, (folder / "5.pdf").string());
  EXPECT_EQ(ReadFile(outputPath).rfind("%PDF-", 0), 0u);
}

TEST_F(ViewConverterTest, ANameThatWouldPermitOtherFilesIsRefused) {
  const fs::path folder = data_.Path() / "star*";
  WriteFile(folder / "5.ps", kDocument);
  std::string outputPath;
  EXPECT_FALSE(Convert((folder / "5.ps").string(), "pdfwrite", outputPath));
  EXPECT_FALSE(fs::exists(folder / "5.pdf"));
}

TEST_F(ViewConverterTest, ADocumentCannotReachOtherFiles) {
  const fs::path secret = data_.Path() / "secret.txt";
  WriteFile(secret, "topsecretword");
  WriteFile(DocumentPath(), "%!PS\n(" + secret.string() + ") (r) file 100 string readstring pop print flush\n" +
                                "(" + (data_.Path() / "planted").string() + ") (w) file closefile\n" + kDocument);
  std::string outputPath;
  EXPECT_FALSE(Convert(DocumentPath(), "tiffg4", outputPath));
  EXPECT_EQ(Stdout().find("topsecretword"), std::string::npos);
  EXPECT_EQ(logFolder_.Log().find("topsecretword"), std::string::npos);
  EXPECT_FALSE(fs::exists(data_.Path() / "planted"));
}

}  // namespace
