// The PostScript interpreter: the system's Ghostscript library (libgs)
// behind the five operations the server calls for one conversion:
// initialise, begin, execute, end and shut down. The interpreter's text
// output and its requests for input reach the caller's callback as
// messages. One object is one interpreter life; only the thread that
// created it may use it.
#pragma once

#include <string>
#include <vector>

namespace platform {

// Message numbers of the interpreter callback.
enum InterpreterMessage {
  kInterpreterStdin = 1,   // text: buffer to fill, count: its size; returns bytes given (0: none)
  kInterpreterStdout = 2,  // text: output bytes, count: how many; returns count
  kInterpreterDevice = 3,
  kInterpreterSync = 4,
  kInterpreterPage = 5,
  kInterpreterSize = 6,
  kInterpreterPoll = 7,
};

using InterpreterCallback = int (*)(int message, char* text, unsigned long count);

class Interpreter {
 public:
  Interpreter() = default;
  // Ends an interpreter life that was not shut down, so that the next
  // conversion can start a new one.
  ~Interpreter();
  Interpreter(const Interpreter&) = delete;
  Interpreter& operator=(const Interpreter&) = delete;

  // The job may read exactly this file besides the interpreter's own
  // resources (its safe mode forbids everything else). Before Initialise.
  void PermitReading(const std::string& path);

  // Starts the interpreter with the argument vector (argv[0] is a program
  // name only). 0 on success; on failure the interpreter is gone again.
  int Initialise(InterpreterCallback callback, int argc, char** argv);
  int Begin();
  // Runs PostScript text. A text that leaves the interpreter waiting for
  // more input is no failure: End finishes it.
  int Execute(const char* text, unsigned length);
  int End();
  // Exits the interpreter and frees it; the result is that of the exit.
  int ShutDown();

 private:
  static int ReadInput(void* self, char* buffer, int length);
  static int WriteOutput(void* self, const char* text, int length);
  void ForbidScratchFolder();
  void Release();

  void* instance_ = nullptr;
  InterpreterCallback callback_ = nullptr;
  std::vector<std::string> readable_;
};

}  // namespace platform
