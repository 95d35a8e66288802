#include "server/search/GhostScript.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "platform/Interpreter.h"
#include "server/search/GsdllCallback.h"
#include "server/shell/ServerLog.h"
#include "server/shell/ServerSettings.h"

namespace {

// The interpreter folder without a closing "/".
std::string InterpreterFolder() {
  std::string folder = Settings().GSPath;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

// An absolute path cannot be mistaken for one of the interpreter's special
// names ("%pipe%...", "|command", "-").
std::string AbsolutePath(const std::string& path) {
  std::error_code ignored;
  const std::filesystem::path absolute = std::filesystem::absolute(path, ignored);
  return absolute.empty() ? path : absolute.string();
}

// A PostScript string literal's text: "(", ")" and "\" escaped, so that no
// path can end the string and add commands of its own.
std::string PostScriptString(const std::string& text) {
  std::string escaped;
  for (char c : text) {
    if (c == '(' || c == ')' || c == '\\') escaped += '\\';
    escaped += c;
  }
  return escaped;
}

// In the output file name "%" starts a page-number format; "%%" is one "%".
std::string OutputFileName(const std::string& path) {
  std::string escaped;
  for (char c : path) {
    escaped += c;
    if (c == '%') escaped += '%';
  }
  return escaped;
}

// Runs one interpreter step and writes how long it took to standard output.
template <typename Step>
int TimedStep(const char* format, Step step) {
  const auto started = std::chrono::steady_clock::now();
  const int result = step();
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
  std::printf(format, static_cast<int>(elapsed.count()));
  std::fflush(stdout);
  return result;
}

}  // namespace

bool GhostScript::ConvertPostScriptToPDF(const std::string& postScriptPath, const std::string& outputPath) {
  if (runInterpreter(postScriptPath, outputPath, "pdfwrite") == 0) return true;
  LogMessage(0, "GhostScript::ConvertPostScriptToPDF() - Error converting postscript file %s", postScriptPath.c_str());
  return false;
}

bool GhostScript::ConvertPostScriptToTIFF(const std::string& postScriptPath, const std::string& outputPath,
                                          const std::string& device) {
  if (runInterpreter(postScriptPath, outputPath, device) == 0) return true;
  LogMessage(0, "GhostScript::ConvertPostScriptToTIFF() - Error converting postscript file %s", postScriptPath.c_str());
  return false;
}

bool GhostScript::ExtractText(const std::string& postScriptPath, const std::string& outputPath) {
  if (runInterpreter(postScriptPath, outputPath, kTextDevice) == 0) return true;
  LogMessage(0, "GhostScript::ExtractText() - Error extracting the text of postscript file %s", postScriptPath.c_str());
  return false;
}

int GhostScript::runInterpreter(const std::string& postScriptPath, const std::string& outputPath,
                                const std::string& device) {
  const std::string document = AbsolutePath(postScriptPath);
  // The interpreter's list of readable files takes "*" as a wildcard: such
  // a name would let the job read other files too.
  if (document.find('*') != std::string::npos) {
    LogMessage(0, "GhostScript::runInterpreter() - refusing to run %s, the interpreter would read its name as a pattern.",
               document.c_str());
    return -1;
  }
  const std::string folder = InterpreterFolder();
  std::vector<std::string> args{folder + "/gs",
                                "-I" + folder + ":" + folder + "/fonts",
                                "-dSAFER",
                                "-dNOPAUSE",
                                "-sDEVICE=" + device,
                                "-sOutputFile=" + OutputFileName(AbsolutePath(outputPath)),
                                "-dBATCH",
                                "-dQUIET",
                                "-sPAPERSIZE=a4"};
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);

  // The interpreter stays in its safe mode; the job may read its own
  // document and write its output file, nothing else.
  platform::Interpreter interpreter;
  interpreter.PermitReading(document);
  if (TimedStep("init cmd time = %d millisecs\n", [&] {
        return interpreter.Initialise(&gsdll_callback, static_cast<int>(args.size()), argv.data());
      }) != 0) {
    return -1;
  }
  if (TimedStep("begin cmd time = %d millisecs\n", [&] { return interpreter.Begin(); }) != 0) return -1;

  const std::string command = "(" + PostScriptString(document) + ") run";
  const int executed = interpreter.Execute(command.data(), static_cast<unsigned>(command.size()));
  const int ended = executed == 0 ? interpreter.End() : 0;
  const int shutDown = interpreter.ShutDown();
  if (executed != 0 || ended != 0) return -1;
  return shutDown;
}
