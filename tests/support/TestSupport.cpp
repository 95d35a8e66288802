/*
 * Shared helpers for the tests, built on POSIX calls. They cover temporary folders and whole-file
 * reads and writes, registry text files in .reg form, and child processes whose standard streams
 * go through temporary files. Blocking loopback HTTP clients read until the server closes the
 * connection, and a sandbox launches the built server on a free port. Log lines are parsed past
 * their time prefix. FIFOs gate a reader, environment variables are overridden for a scope, and a
 * copied executable is kept running so its file stays in use.
 */
#include "tests/support/TestSupport.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace testsupport {

TempDir::TempDir() {
  // mkdtemp replaces the XXXXXX in the buffer, so after the call pattern names the folder it
  // created.
  std::string pattern = (fs::temp_directory_path() / "docuvelle-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  fs::remove_all(path_, ignored);
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  // A file that cannot be opened inserts nothing, so the result is an empty string.
  out << in.rdbuf();
  return out.str();
}

void WriteFile(const fs::path& path, const std::string& content) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

std::string WriteStandInChild(const fs::path& folder, const std::string& body) {
  const fs::path script = folder / "child.sh";
  // The script sets out to its fifth argument before the body runs, so the body can write to
  // "$out". The owner_all permission makes it executable for the owner.
  WriteFile(script, "#!/bin/sh\nout=\"$5\"\n" + body + "\n");
  fs::permissions(script, fs::perms::owner_all);
  return script.string();
}

int FreePort() {
  // Binding to port 0 lets the kernel choose an unused loopback port, which getsockname then
  // reports. The socket is closed before returning, so the caller can bind the port.
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  int port = ntohs(address.sin_port);
  ::close(fd);
  return port;
}

static fs::path FromEnv(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) throw std::runtime_error(std::string(name) + " is not set (run the tests through ctest)");
  return value;
}

fs::path BuildDir() { return FromEnv("DOCUVELLE_BUILD_DIR"); }
fs::path SourceDir() { return FromEnv("DOCUVELLE_SOURCE_DIR"); }
fs::path ServerProgram() { return BuildDir() / "server" / "shell" / "Docuvelle"; }
fs::path SetupProgram() { return BuildDir() / "setup" / "Setup"; }

// Backslashes and double quotes get a backslash in front, and the whole text is quoted. For
// example, a\b"c becomes "a\\b\"c".
RegValue RegValue::Text(const std::string& name, const std::string& text) {
  std::string escaped;
  for (char c : text) {
    if (c == '\\' || c == '"') escaped += '\\';
    escaped += c;
  }
  return {name, "\"" + escaped + "\""};
}

// The value is written as eight lower-case hex digits, so 80 becomes dword:00000050.
RegValue RegValue::Dword(const std::string& name, unsigned value) {
  char text[32];
  std::snprintf(text, sizeof text, "dword:%08x", value);
  return {name, text};
}

void WriteRegistry(const fs::path& file, const std::string& keyPath, const std::vector<RegValue>& values) {
  std::string text = "Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\" + keyPath + "]\n";
  for (const RegValue& value : values) text += "\"" + value.name + "\"=" + value.line + "\n";
  WriteFile(file, text);
}

Process::Process(const fs::path& program, const std::vector<std::string>& args, const fs::path& cwd,
                 const std::map<std::string, std::string>& env, const std::string& stdinText) {
  static int counter = 0;
  // The process id plus a per-process counter keep the three file names apart between Process
  // objects and between concurrent test runs.
  std::string stem = "process-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
  outFile_ = fs::temp_directory_path() / (stem + ".out");
  errFile_ = fs::temp_directory_path() / (stem + ".err");
  inFile_ = fs::temp_directory_path() / (stem + ".in");
  WriteFile(inFile_, stdinText);

  // The inherited entries keep their order, except those whose names env overrides, which are
  // dropped. The env pairs are then appended, so HOME in env replaces the inherited HOME.
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    std::string text = *entry;
    std::string name = text.substr(0, text.find('='));
    if (env.count(name) == 0) environment.push_back(text);
  }
  for (const auto& [name, value] : env) environment.push_back(name + "=" + value);

  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    // The exit codes 126 (chdir failed) and 127 (execve failed) are what Wait reports for a child
    // that never ran the program.
    if (::chdir(cwd.c_str()) != 0) ::_exit(126);
    int in = ::open(inFile_.c_str(), O_RDONLY);
    int out = ::open(outFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = ::open(errFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    // argv[0] is the program path, followed by the arguments in order.
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    ::execve(program.c_str(), argv.data(), envp.data());
    ::_exit(127);
  }
}

Process::~Process() {
  if (Running()) {
    ::kill(pid_, SIGKILL);
    // The child is reaped after the kill, and the three stream files are removed whether or not it
    // ran.
    Wait(std::chrono::seconds(10));
  }
  std::error_code ignored;
  fs::remove(outFile_, ignored);
  fs::remove(errFile_, ignored);
  fs::remove(inFile_, ignored);
}

void Process::Signal(int signal) {
  // Once a status is recorded the pid has been reaped and may belong to another process, so no
  // signal is sent.
  if (status_ == -1) ::kill(pid_, signal);
}

// Polls waitpid every 10 ms until the child ends or the deadline passes, returning -1 on timeout.
// A signal death is reported as 128 plus its number, so SIGKILL gives 137. Once known, the status
// is returned at once.
int Process::Wait(std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (status_ == -1) {
    int raw = 0;
    pid_t done = ::waitpid(pid_, &raw, WNOHANG);
    if (done == pid_) {
      status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
      break;
    }
    if (std::chrono::steady_clock::now() >= deadline) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return status_;
}

// A zero timeout makes Wait check exactly once without sleeping.
bool Process::Running() { return status_ == -1 && Wait(std::chrono::milliseconds(0)) == -1; }

std::string Process::Stdout() const { return ReadFile(outFile_); }
std::string Process::Stderr() const { return ReadFile(errFile_); }

static int ConnectLoopback(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  // The socket is closed on failure and -1 is returned, the value every caller tests for.
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

fs::path FindProgram(const std::string& name) {
  // Folders from PATH are searched in order, with /usr/bin when PATH is unset. Empty entries are
  // skipped, and an empty path means the program was not found.
  std::istringstream folders(std::getenv("PATH") != nullptr ? std::getenv("PATH") : "/usr/bin");
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    if (!folder.empty() && fs::exists(fs::path(folder) / name)) return fs::path(folder) / name;
  }
  return {};
}

bool WaitForPort(int port, std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    // Each probe connection is closed at once; probes repeat every 20 ms until the deadline.
    int fd = ConnectLoopback(port);
    if (fd >= 0) {
      ::close(fd);
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

std::string KeywordSearch(int port, const std::string& words) {
  // The words go into the query as given, so callers pass them already URL-encoded.
  return RawHttp(port, "GET /searcher?searchStr=" + words + "&SubmitSearch=Search&searchType=Keyword HTTP/1.0\r\n\r\n");
}

std::string SearchUntilListed(int port, const std::string& words, int id, std::chrono::seconds timeout) {
  const std::string link = "viewDoc(" + std::to_string(id) + ")";
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // The first search is sent before the deadline is checked, so even a zero timeout asks once. The
  // last page is returned whether or not it lists the id.
  std::string page = KeywordSearch(port, words);
  while (page.find(link) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    page = KeywordSearch(port, words);
  }
  return page;
}

std::string RawHttp(int port, const std::string& request, std::chrono::milliseconds timeout) {
  int fd = ConnectLoopback(port);
  if (fd < 0) return {};
  std::size_t sent = 0;
  while (sent < request.size()) {
    // MSG_NOSIGNAL turns a closed peer into an error return instead of SIGPIPE. A failed send
    // stops sending, but whatever reply arrived is still read.
    ssize_t n = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) break;
    sent += static_cast<std::size_t>(n);
  }
  std::string reply;
  auto deadline = std::chrono::steady_clock::now() + timeout;
  char buffer[65536];
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd waiting{fd, POLLIN, 0};
    // The 100 ms poll keeps the deadline checked while the server is silent. A recv of zero (the
    // server closed the connection) or an error ends the reply.
    if (::poll(&waiting, 1, 100) <= 0) continue;
    ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    reply.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return reply;
}

ServerSandbox::ServerSandbox() : port_(FreePort()) {
  fs::create_directories(WebFolder());
  fs::create_directories(DataFolder());
  // FileId 1 and FirstTime 1 describe a fresh installation. StartServer passes the sandbox's own
  // port as -port.
  WriteRegistry(RegistryFile(), "SOFTWARE\\Tarnwick Software\\Docuvelle\\Server",
                {RegValue::Text("MainPath", MainFolder().string()),
                 RegValue::Text("DataPath", DataFolder().string()),
                 RegValue::Text("GSPath", "/usr/share/ghostscript"),
                 RegValue::Dword("PortNumber", 80), RegValue::Dword("FileId", 1),
                 RegValue::Dword("FirstTime", 1)});
}

std::map<std::string, std::string> ServerSandbox::Env() const {
  return {{"DOCUVELLE_REGISTRY", RegistryFile().string()}};
}

void ServerSandbox::InstallWebDocs() const {
  // Only shipped pages that exist in the source tree are copied, replacing any earlier copies.
  for (const char* name : {"default.html", "searchForm.htm", "dvlban1.gif"}) {
    fs::path source = SourceDir() / "webdocs" / name;
    if (fs::exists(source)) fs::copy_file(source, WebFolder() / name, fs::copy_options::overwrite_existing);
  }
}

std::unique_ptr<Process> ServerSandbox::StartServer(const std::vector<std::string>& extraArgs) const {
  std::vector<std::string> args{"-port", std::to_string(port_)};
  args.insert(args.end(), extraArgs.begin(), extraArgs.end());
  auto process = std::make_unique<Process>(ServerProgram(), args, Root(), Env());
  // The process is returned even when the port never opens, so the test decides how to treat a
  // server that did not start.
  WaitForPort(port_);
  return process;
}

// The length of the log line's leading "dd/dd/dd(d)-dd:dd:dd," or 0.
static std::size_t TimeTextLength(const std::string& line) {
  // N matches any digit. The second shape allows a three-digit third field. For example,
  // "12/05/24-10:11:12,Started" matches the first shape, giving 18.
  const std::string shapes[] = {"NN/NN/NN-NN:NN:NN,", "NN/NN/NNN-NN:NN:NN,"};
  for (const std::string& shape : shapes) {
    if (line.size() < shape.size()) continue;
    bool matches = true;
    for (std::size_t i = 0; i < shape.size() && matches; ++i) {
      matches = shape[i] == 'N' ? std::isdigit(static_cast<unsigned char>(line[i])) != 0 : line[i] == shape[i];
    }
    if (matches) return shape.size();
  }
  return 0;
}

std::vector<std::string> LogEntries(const std::string& logText) {
  std::vector<std::string> entries;
  std::istringstream in(logText);
  // Lines without a time prefix are kept whole.
  for (std::string line; std::getline(in, line);) entries.push_back(line.substr(TimeTextLength(line)));
  return entries;
}

int CountOccurrences(const std::string& text, const std::string& part) {
  int count = 0;
  // Matches do not overlap: "aa" occurs twice in "aaaa". An empty part counts as 0.
  for (std::size_t at = text.find(part); !part.empty() && at != std::string::npos; at = text.find(part, at + part.size())) {
    ++count;
  }
  return count;
}

bool WaitForFileText(const fs::path& file, const std::string& text, int count, std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  // The whole file is reread every 20 ms; a missing file reads as empty and counts 0.
  while (CountOccurrences(ReadFile(file), text) < count) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// fd_ is -1 when the connection failed, after which Send returns false and both reads return empty
// text.
RawConnection::RawConnection(int port) : fd_(ConnectLoopback(port)) {}

RawConnection::~RawConnection() {
  if (fd_ >= 0) ::close(fd_);
}

bool RawConnection::Send(const std::string& bytes) {
  std::size_t sent = 0;
  while (fd_ >= 0 && sent < bytes.size()) {
    ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return fd_ >= 0;
}

std::string RawConnection::ReadToEnd(std::chrono::milliseconds timeout) {
  std::string reply;
  auto deadline = std::chrono::steady_clock::now() + timeout;
  char buffer[65536];
  // Unlike RawHttp, the socket stays open after reading and is closed only by the destructor.
  while (fd_ >= 0 && std::chrono::steady_clock::now() < deadline) {
    pollfd waiting{fd_, POLLIN, 0};
    if (::poll(&waiting, 1, 100) <= 0) continue;
    ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    reply.append(buffer, static_cast<std::size_t>(n));
  }
  return reply;
}

std::string RawConnection::ReadAvailable() {
  std::string reply;
  char buffer[65536];
  while (fd_ >= 0) {
    // MSG_DONTWAIT returns only what is already buffered. The first would-block, close or error
    // ends the loop.
    ssize_t n = ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n <= 0) break;
    reply.append(buffer, static_cast<std::size_t>(n));
  }
  return reply;
}

void MakeFifo(const fs::path& path) {
  // Throws when the path already exists, as mkfifo then fails.
  if (::mkfifo(path.c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed: " + path.string());
}

void SetModified(const fs::path& path, std::time_t time) {
  // Access and modification times are both set to the given second.
  const struct timespec times[2] = {{time, 0}, {time, 0}};
  if (::utimensat(AT_FDCWD, path.c_str(), times, 0) != 0) throw std::runtime_error("utimensat failed: " + path.string());
}

bool ReleaseFifoReader(const fs::path& path, std::chrono::milliseconds timeout) {
  // Without a reader yet, a non-blocking open fails with ENXIO: try again
  // until the reader is there, but never wait for one that does not come.
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (true) {
    // Opening the write end lets a reader blocked in its open continue. Closing it right away
    // means the reader then sees end of file.
    int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) {
      ::close(fd);
      return true;
    }
    // Any error other than a missing reader fails at once.
    if (errno != ENXIO || std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// The earlier value, if any, is kept so the destructor can restore it. An empty value unsets the
// variable for the scope.
ScopedEnv::ScopedEnv(const std::string& name, const std::optional<std::string>& value) : name_(name) {
  if (const char* old = std::getenv(name.c_str())) previous_ = old;
  if (value) {
    ::setenv(name.c_str(), value->c_str(), 1);
  } else {
    ::unsetenv(name.c_str());
  }
}

ScopedEnv::~ScopedEnv() {
  if (previous_) {
    ::setenv(name_.c_str(), previous_->c_str(), 1);
  } else {
    ::unsetenv(name_.c_str());
  }
}

RunningProgram::RunningProgram(const fs::path& path) : path_(path) {
  // The copy of /bin/sleep is run with 1000 seconds, longer than any test, so the file stays in
  // use until the destructor kills it.
  fs::copy_file("/bin/sleep", path, fs::copy_options::overwrite_existing);
  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    const char* argv[] = {path_.c_str(), "1000", nullptr};
    ::execv(path_.c_str(), const_cast<char* const*>(argv));
    ::_exit(127);
  }
  // The file is busy from the moment the child has replaced itself with it.
  fs::path exe = "/proc/" + std::to_string(pid_) + "/exe";
  // Checks /proc every 5 ms for up to 4000 rounds, about 20 seconds, before throwing.
  for (int i = 0; i < 4000; ++i) {
    std::error_code error;
    if (fs::read_symlink(exe, error) == path_) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  throw std::runtime_error("the program did not start: " + path_.string());
}

RunningProgram::~RunningProgram() {
  ::kill(pid_, SIGKILL);
  // Reaping the killed child leaves no zombie behind the test.
  int status = 0;
  ::waitpid(pid_, &status, 0);
}

}  // namespace testsupport
