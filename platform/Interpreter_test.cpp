#include "platform/Interpreter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/TestSupport.h"

namespace {

using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

// What the interpreter sent to the callback during one test.
struct Received {
  std::string output;
  int inputRequests = 0;
};
Received received;

int RecordingCallback(int message, char* text, unsigned long count) {
  if (message == platform::kInterpreterStdout) {
    received.output.append(text, count);
    return static_cast<int>(count);
  }
  if (message == platform::kInterpreterStdin) ++received.inputRequests;
  return 0;
}

class InterpreterTest : public ::testing::Test {
 protected:
  void SetUp() override { received = Received{}; }

  // One interpreter life running the document with the device; the codes
  // of execute and end.
  std::pair<int, int> Run(const std::string& document, const std::string& device = "pdfwrite") {
    const std::string documentPath = (dir_.Path() / "job.ps").string();
    WriteFile(documentPath, document);
    std::vector<std::string> args{"gs", "-dNOPAUSE", "-sDEVICE=" + device,
                                  "-sOutputFile=" + OutputPath(), "-dBATCH", "-dQUIET"};
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);

    platform::Interpreter interpreter;
    interpreter.PermitReading(documentPath);
    EXPECT_EQ(interpreter.Initialise(&RecordingCallback, static_cast<int>(args.size()), argv.data()), 0);
    EXPECT_EQ(interpreter.Begin(), 0);
    const std::string command = "(" + documentPath + ") run";
    const int executed = interpreter.Execute(command.data(), static_cast<unsigned>(command.size()));
    const int ended = executed == 0 ? interpreter.End() : 0;
    EXPECT_EQ(interpreter.ShutDown(), 0);
    return {executed, ended};
  }

  std::string OutputPath() const { return (dir_.Path() / "out.file").string(); }

  TempDir dir_;
};

constexpr const char* kPage = testsupport::kOnePageDocument;

TEST_F(InterpreterTest, ConvertsADocumentAndTreatsWaitingForInputAsSuccess) {
  // "(file) run" leaves the scanner waiting for more text: the execute
  // step still reports success and end completes the job.
  EXPECT_EQ(Run(kPage), std::make_pair(0, 0));
  EXPECT_EQ(ReadFile(OutputPath()).rfind("%PDF-", 0), 0u);
}

TEST_F(InterpreterTest, OutputAndInputRequestsReachTheCallback) {
  Run("(<) print (%stdin) (r) file 20 string readstring pop print (>) print flush\n");
  // The callback gives no input, so the job reads an empty string.
  EXPECT_NE(received.output.find("<>"), std::string::npos) << received.output;
  EXPECT_GT(received.inputRequests, 0);
}

TEST_F(InterpreterTest, ErrorsOfTheJobAreReportedByEnd) {
  auto [executed, ended] = Run("%!PS\nnosuchoperator\n");
  EXPECT_EQ(executed, 0);
  EXPECT_NE(ended, 0);
  EXPECT_NE(received.output.find("undefined"), std::string::npos) << received.output;
}

TEST_F(InterpreterTest, SafeModeKeepsTheJobToItsOwnFiles) {
  // The secret lies in the temporary folder, where the interpreter would
  // otherwise let every job read and write.
  const std::string secret = (dir_.Path() / "secret.txt").string();
  WriteFile(secret, "topsecretword");
  const std::string planted = (dir_.Path() / "planted.txt").string();
  const std::vector<std::string> attacks{
      "(" + secret + ") (r) file 100 string readstring pop print flush\n",
      "(" + secret + ") run\n",
      "(/etc/passwd) (r) file 100 string readstring pop print flush\n",
      "(" + planted + ") (w) file dup (x) writestring closefile\n",
      "(%pipe%touch " + planted + ") (w) file closefile\n",
      "(" + secret + ") deletefile\n",
  };
  for (const std::string& attack : attacks) {
    SCOPED_TRACE(attack);
    received = Received{};
    auto [executed, ended] = Run(attack);
    EXPECT_NE(executed == 0 ? ended : executed, 0);
    EXPECT_EQ(received.output.find("topsecretword"), std::string::npos);
    EXPECT_EQ(received.output.find("root:"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(planted));
    EXPECT_TRUE(std::filesystem::exists(secret));
  }
}

// A failed start and a life that was never shut down both give the
// interpreter back (the sanitizer build reports anything left over), and
// the next conversion works.
TEST_F(InterpreterTest, UnfinishedLivesAreReleased) {
  for (const char* device : {"-sDEVICE=nosuchdevice", "-sDEVICE=nullpage"}) {
    std::vector<std::string> args{"gs", "-dNOPAUSE", device, "-dBATCH", "-dQUIET"};
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    platform::Interpreter interpreter;
    const int started = interpreter.Initialise(&RecordingCallback, static_cast<int>(args.size()), argv.data());
    EXPECT_EQ(started == 0, std::string(device) == "-sDEVICE=nullpage") << device;
  }
  EXPECT_EQ(Run(kPage), std::make_pair(0, 0));
}

}  // namespace
