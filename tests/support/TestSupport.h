// Test helpers: sandboxes in temporary folders, the real programs started
// with the DOCUVELLE_* variables, and loopback clients.
#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

// A PostScript document of one page with one word on it.
inline constexpr const char* kOnePageDocument =
    "%!PS\n/Helvetica findfont 24 scalefont setfont 72 700 moveto (Docuvelle) show showpage\n";

namespace fs = std::filesystem;

// A fresh folder under the system's temporary folder, removed with its
// contents when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

std::string ReadFile(const fs::path& path);
void WriteFile(const fs::path& path, const std::string& content);
// An executable script "child.sh" in the folder standing in for the
// server's own program as a conversion child: it gets the same arguments
// (--convert GSPATH DEVICE DOCUMENT OUTPUT), finds the output path in $out
// and then runs the body. Returns its path.
std::string WriteStandInChild(const fs::path& folder, const std::string& body);

// A TCP port on 127.0.0.1 that nothing listens on right now.
int FreePort();

// Paths of the built programs and of the source tree (from the variables
// DOCUVELLE_BUILD_DIR and DOCUVELLE_SOURCE_DIR that CTest sets).
fs::path BuildDir();
fs::path SourceDir();
fs::path ServerProgram();  // build/server/shell/Docuvelle
fs::path SetupProgram();   // build/setup/Setup

// One value of a registry file written by a test.
struct RegValue {
  std::string name;
  std::string line;  // what follows "name"= in the export format
  static RegValue Text(const std::string& name, const std::string& text);
  static RegValue Dword(const std::string& name, unsigned value);
};
// Writes a registry file holding one key with the values.
void WriteRegistry(const fs::path& file, const std::string& keyPath, const std::vector<RegValue>& values);

// A running program with its own environment, current folder, and standard
// error and output captured in files.
class Process {
 public:
  Process(const fs::path& program, const std::vector<std::string>& args, const fs::path& cwd,
          const std::map<std::string, std::string>& env, const std::string& stdinText = "");
  ~Process();  // kills the program if it still runs
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  int Pid() const { return pid_; }
  void Signal(int signal);
  // The exit status (or 128 + signal), or -1 when it did not end in time.
  int Wait(std::chrono::milliseconds timeout = std::chrono::seconds(30));
  bool Running();
  std::string Stdout() const;
  std::string Stderr() const;

 private:
  int pid_ = -1;
  int status_ = -1;
  fs::path outFile_;
  fs::path errFile_;
  fs::path inFile_;
};

// The program of that name on the PATH; an empty path when there is none.
fs::path FindProgram(const std::string& name);

// True when a TCP connection to 127.0.0.1:port succeeds within the timeout.
bool WaitForPort(int port, std::chrono::milliseconds timeout = std::chrono::seconds(20));

// Sends the bytes on a fresh connection and returns everything the server
// sends back until it closes the connection (or the timeout passes).
std::string RawHttp(int port, const std::string& request,
                    std::chrono::milliseconds timeout = std::chrono::seconds(30));

// The result page of a keyword search for the words, as the search form
// asks for it.
std::string KeywordSearch(int port, const std::string& words);
// Searches until the result page lists the document (submitting, printing
// and indexing run in the background) or the timeout passes; the last page.
std::string SearchUntilListed(int port, const std::string& words, int id, std::chrono::seconds timeout);

// A server sandbox: a main folder with webdocs, a data folder and a
// registry file holding the first-start values of a fresh installation.
class ServerSandbox {
 public:
  ServerSandbox();
  const fs::path& Root() const { return dir_.Path(); }
  fs::path MainFolder() const { return Root() / "main"; }
  fs::path WebFolder() const { return MainFolder() / "webdocs"; }
  fs::path DataFolder() const { return Root() / "data"; }
  fs::path RegistryFile() const { return Root() / "registry.reg"; }
  fs::path LogFile() const { return Root() / "Docuvelle Log.txt"; }
  fs::path AccessLog() const { return MainFolder() / "zanduServer.log"; }
  int Port() const { return port_; }
  // The variables that point the programs at this sandbox.
  std::map<std::string, std::string> Env() const;
  // Copies the project's web documents into the web folder.
  void InstallWebDocs() const;
  // Starts the server (current folder: the sandbox root) on Port() and
  // waits until it listens; extraArgs follow "-port N".
  std::unique_ptr<Process> StartServer(const std::vector<std::string>& extraArgs = {}) const;

 private:
  TempDir dir_;
  int port_;
};

// A fresh temporary folder that is also the current folder while the
// object lives (the server log "Docuvelle Log.txt" of code under test lands
// in it and goes with it). For tests that run code writing the log.
class TempCurrentDir {
 public:
  TempCurrentDir() : previous_(fs::current_path()) { fs::current_path(dir_.Path()); }
  ~TempCurrentDir() { fs::current_path(previous_); }
  TempCurrentDir(const TempCurrentDir&) = delete;
  TempCurrentDir& operator=(const TempCurrentDir&) = delete;
  const fs::path& Path() const { return dir_.Path(); }
  // The server log's text; empty when nothing was logged.
  std::string Log() const { return fs::exists(Path() / "Docuvelle Log.txt") ? ReadFile(Path() / "Docuvelle Log.txt") : ""; }

 private:
  TempDir dir_;
  fs::path previous_;
};

// The server log's lines with their time text taken off ("2, message");
// a line without one (the rest of a message that held a line break) is
// kept as it is.
std::vector<std::string> LogEntries(const std::string& logText);

// How often part occurs in text.
int CountOccurrences(const std::string& text, const std::string& part);

// True when the file holds text at least count times within the timeout
// (for a program's log line that says it got so far).
bool WaitForFileText(const fs::path& file, const std::string& text, int count = 1,
                     std::chrono::milliseconds timeout = std::chrono::seconds(20));

// One client connection to 127.0.0.1:port held open by the test: connect
// without sending, send in pieces, read until the server closes.
class RawConnection {
 public:
  explicit RawConnection(int port);
  ~RawConnection();
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;

  bool Connected() const { return fd_ >= 0; }
  bool Send(const std::string& bytes);
  // Everything the server sends until it closes the connection (or the
  // timeout passes).
  std::string ReadToEnd(std::chrono::milliseconds timeout = std::chrono::seconds(30));
  // What has arrived by now, without waiting.
  std::string ReadAvailable();

 private:
  int fd_ = -1;
};

// A named pipe as a gate: a program that opens it for reading waits there
// until ReleaseFifoReader opens it for writing and closes it again (the
// reader then sees an empty file). Lets a test hold a program at a known
// point without timing.
void MakeFifo(const fs::path& path);
// False when no reader came within the timeout.
bool ReleaseFifoReader(const fs::path& path, std::chrono::milliseconds timeout = std::chrono::seconds(30));

// Sets the file's access and modification times to time (whole seconds).
void SetModified(const fs::path& path, std::time_t time);

// Sets (or, with none, removes) an environment variable of the test
// process until the object goes, then restores the old value.
class ScopedEnv {
 public:
  ScopedEnv(const std::string& name, const std::optional<std::string>& value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> previous_;
};

// A copy of sleep(1) at the path, running until the object goes. While it
// runs, the file cannot be opened for writing (ETXTBSY): a program in use.
class RunningProgram {
 public:
  explicit RunningProgram(const fs::path& path);
  ~RunningProgram();
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

 private:
  fs::path path_;
  int pid_ = -1;
};

}  // namespace testsupport
