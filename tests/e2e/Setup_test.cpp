// The installer end to end: the real Setup program driven through its
// standard input, installing into a sandbox (registry file, system and
// Windows folders, menus, home with its trash, restart command, the
// interpreter's places, the temporary folder) and removing the
// installation again; one run installs the real distribution and uses the
// installed server over loopback.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <sstream>
#include <thread>

#include <unistd.h>

#include "tests/support/RoundTrip.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using testsupport::Process;
using testsupport::ReadFile;
using testsupport::WriteFile;

// These are the exact prompts Setup prints, each ending in a space and a newline. Tests compare
// whole standard output against them, so a change in wording shows up across most tests.
const std::string kInstallQuestion =
    "Do you wish to install the Docuvelle Server Software? (Please shutdown all other applications before "
    "continuing) [y/N] \n";
const std::string kReinstallQuestion =
    "A previous installation of Docuvelle was detected in the registry. Do you wish to re-install the Docuvelle "
    "Server Software? [y/N] \n";
const std::string kRemoveQuestion = "Do you wish to remove the Docuvelle Server Software? [y/N] \n";
// Key paths as written in the registry file, where KeyValues looks for them below
// "[HKEY_LOCAL_MACHINE\".
const std::string kServerKey = "Software\\Tarnwick Software\\Docuvelle\\Server";
const std::string kProductKey = "Software\\Tarnwick Software\\Docuvelle";
const std::string kUninstallKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Docuvelle Server";

// Builds a target of the test's own build folder when its program is not
// there yet (the test suite may run before anyone asked for it).
fs::path Built(const std::string& target, const fs::path& file) {
  // The build runs only when the file is missing, with the path single-quoted for the shell and
  // the output discarded. A failed build is recorded as a test failure, and the path is returned
  // either way.
  if (!fs::exists(file)) {
    std::string command = "cmake --build '" + testsupport::BuildDir().string() + "' --target " + target + " >/dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
  }
  return file;
}

fs::path RealDistribution() {
  // The dist target puts Setup in the build's dist folder; that folder is the distribution Setup
  // copies from.
  return Built("dist", testsupport::BuildDir() / "dist" / "Setup").parent_path();
}

// "libgs.so." followed by digits only: the library's run-time name.
bool IsLibraryRunTimeName(const std::string& name) {
  // "libgs.so.10" passes; "libgs.so." fails on length, and "libgs.so.10.0" fails on its second
  // dot.
  const std::string prefix = "libgs.so.";
  if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return false;
  return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                     [](char c) { return c >= '0' && c <= '9'; });
}

// Every occurrence of from in text replaced by to.
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  // The search resumes after the inserted text, so a replacement that contains from, such as "a"
  // by "aa", is not scanned again and the loop ends.
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// The machine's interpreter library by its run-time name, as the server
// links it.
fs::path MachineLibrary() {
  // Folders are tried in this order and, within each, in directory order. The error_code form
  // skips a folder that does not exist instead of throwing.
  for (const char* folder : {"/usr/lib/x86_64-linux-gnu", "/usr/lib/aarch64-linux-gnu", "/usr/lib64", "/usr/lib"}) {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
      std::string name = entry.path().filename().string();
      if (IsLibraryRunTimeName(name)) return entry.path();
    }
  }
  // Used when no folder holds such a name; the tests then expect messages built from this path.
  return "/usr/lib/x86_64-linux-gnu/libgs.so.10";
}

// For "libgs.so.10", the later substr(9) gives "10", the digits after the nine-character prefix.
// The expected messages build the package names "libgs10" and "libgs10-common" from it.
std::string LibraryName() { return MachineLibrary().filename().string(); }

// The machine's Ghostscript folder: the one holding the start-up files.
fs::path MachineGhostscriptFolder() {
  std::error_code error;
  // The first subfolder holding Resource/Init/gs_init.ps. The path is empty when
  // /usr/share/ghostscript is missing or holds no such subfolder.
  for (const auto& entry : fs::directory_iterator("/usr/share/ghostscript", error)) {
    if (fs::exists(entry.path() / "Resource" / "Init" / "gs_init.ps")) return entry.path();
  }
  return {};
}

const fs::path kMachineFonts = "/usr/share/fonts/type1/urw-base35";

// The parts of the machine's interpreter, linked into a tree of the
// test's own at their own paths.
enum class InterpreterPart { kLibrary, kStartupFiles, kFonts };

void LinkInterpreterPart(const fs::path& root, InterpreterPart part) {
  // For the start-up files, the parent of the found folder, /usr/share/ghostscript itself, is
  // linked whole.
  fs::path target = part == InterpreterPart::kLibrary        ? MachineLibrary()
                    : part == InterpreterPart::kStartupFiles ? MachineGhostscriptFolder().parent_path()
                                                             : kMachineFonts;
  // The link sits at the target's absolute path under root: /usr/lib/x86_64-linux-gnu/libgs.so.10
  // becomes root/usr/lib/x86_64-linux-gnu/libgs.so.10. create_symlink throws if the link already
  // exists, so each part is linked once per root.
  fs::path link = root / target.relative_path();
  fs::create_directories(link.parent_path());
  fs::create_symlink(target, link);
}

// Every file, folder and link below a folder with what it holds, by path.
std::map<std::string, std::string> Snapshot(const fs::path& root) {
  std::map<std::string, std::string> entries;
  // recursive_directory_iterator does not follow folder links, so the linked interpreter trees are
  // recorded as links and not walked.
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    const fs::path& path = it->path();
    // lstat, not stat, so a link is described by its own target text rather than by what it points
    // to.
    struct stat status {};
    ::lstat(path.c_str(), &status);
    std::string what;
    if (S_ISLNK(status.st_mode)) {
      what = "link " + fs::read_symlink(path).string();
    } else if (S_ISDIR(status.st_mode)) {
      what = "folder";
    } else {
      // A file's entry holds its modification time to the nanosecond and its contents, so
      // rewriting a file with the same bytes still counts as a change. A folder's entry is only
      // "folder", so a change of its time does not count.
      what = "file " + std::to_string(status.st_mtim.tv_sec) + "." + std::to_string(status.st_mtim.tv_nsec) + " " +
             ReadFile(path);
    }
    entries[path.string()] = what;
  }
  return entries;
}

// The paths that were added, removed or changed between two snapshots.
std::vector<std::string> Changes(const std::map<std::string, std::string>& before,
                                 const std::map<std::string, std::string>& after) {
  // Removed and changed paths come first in path order, then added ones.
  std::vector<std::string> changed;
  for (const auto& [path, what] : before) {
    auto now = after.find(path);
    if (now == after.end() || now->second != what) changed.push_back(path);
  }
  for (const auto& [path, what] : after) {
    if (before.find(path) == before.end()) changed.push_back(path);
  }
  return changed;
}

bool Below(const fs::path& path, const fs::path& folder) {
  const std::string text = path.string();
  // The appended separator keeps /a/bc from counting as below /a/b, and keeps a folder from
  // counting as below itself.
  const std::string prefix = folder.string() + "/";
  return text.compare(0, prefix.size(), prefix) == 0;
}

// The values of one key of a registry file, in file order, each as
// name=text: strings decoded, numbers as dword:xxxxxxxx. Empty when the
// key is missing; a key without values gives "(key)".
std::vector<std::string> KeyValues(const std::string& registryText, const std::string& keyPath) {
  std::vector<std::string> values;
  std::istringstream lines(registryText);
  std::string line;
  // A line equal to header opens the key and pushes the "(key)" marker; any other bracketed line
  // closes it.
  std::string header = "[HKEY_LOCAL_MACHINE\\" + keyPath + "]";
  bool inKey = false;
  while (std::getline(lines, line)) {
    if (!line.empty() && line[0] == '[') {
      inKey = line == header;
      if (inKey) values.push_back("(key)");
      continue;
    }
    // "name"=data, the name in double quotes without one inside.
    if (!inKey || line.size() < 3 || line[0] != '"') continue;
    const std::size_t nameEnd = line.find('"', 1);
    // The name must be followed directly by '='; other lines inside the key, such as continuation
    // lines, are skipped.
    if (nameEnd == std::string::npos || nameEnd + 1 >= line.size() || line[nameEnd + 1] != '=') continue;
    const std::string name = line.substr(1, nameEnd - 1);
    std::string data = line.substr(nameEnd + 2);
    // Each comma-separated hex byte becomes one char, so "hex(1):41,42" gives "AB". A byte that is
    // not hex makes stoi throw.
    if (data.rfind("hex(1):", 0) == 0) {
      std::string text;
      std::istringstream bytes(data.substr(7));
      std::string byte;
      while (std::getline(bytes, byte, ',')) text += static_cast<char>(std::stoi(byte, nullptr, 16));
      data = text;
    } else if (data.size() >= 2 && data.front() == '"') {
      data = data.substr(1, data.size() - 2);
    }
    values.push_back(name + "=" + data);
  }
  // The marker is dropped when values follow it, so it remains only for a key without values. A
  // missing key never pushed it, and the result is then empty.
  if (values.size() > 1) values.erase(values.begin());
  return values;
}

// Everything Setup touches, below one temporary folder.
class SetupSandbox {
 public:
  // Each sandbox starts with the four folders and all three interpreter parts linked under
  // InterpreterRoot. Tests that need a part missing remove that tree and link again.
  SetupSandbox() {
    fs::create_directories(SystemFolder());
    fs::create_directories(WindowsFolder());
    fs::create_directories(Home());
    fs::create_directories(TempFolder());
    for (InterpreterPart part : {InterpreterPart::kLibrary, InterpreterPart::kStartupFiles, InterpreterPart::kFonts}) {
      LinkInterpreterPart(InterpreterRoot(), part);
    }
  }
  // The machine's interpreter, not one linked into the sandbox.
  void UseMachineInterpreter() { machineInterpreter_ = true; }
  fs::path Root() const { return dir_.Path(); }
  // The same path below Root as the dialog's default main folder has below /.
  fs::path MainFolder() const { return Root() / "opt" / "Tarnwick Software" / "Docuvelle"; }
  fs::path DataFolder() const { return MainFolder() / "data"; }
  // Where the earlier installer copied the interpreter's files.
  fs::path GsFolder() const { return Root() / "opt" / "Tarnwick Software" / "gs"; }
  fs::path SystemFolder() const { return Root() / "system"; }
  fs::path InterpreterRoot() const { return Root() / "interpreter"; }
  fs::path TempFolder() const { return Root() / "tmp"; }
  // "GSPath" as Setup finds the interpreter.
  std::string GsPath() const {
    // Strings are joined, not paths: the root's text followed by the absolute machine folder gives
    // the place the link made under InterpreterRoot. With the machine interpreter, the empty
    // prefix leaves the machine folder itself.
    return (machineInterpreter_ ? fs::path() : InterpreterRoot()).string() + MachineGhostscriptFolder().string();
  }
  fs::path WindowsFolder() const { return Root() / "windows"; }
  fs::path Desktop() const { return Root() / "desktop"; }
  fs::path Home() const { return Root() / "home"; }
  fs::path TrashFiles() const { return Home() / ".local" / "share" / "Trash" / "files"; }
  fs::path Registry() const { return Root() / "registry.reg"; }
  fs::path RestartLog() const { return Root() / "restart.log"; }
  fs::path StartMenuEntry() const { return Desktop() / "applications" / "Tarnwick Software" / "Docuvelle.desktop"; }
  fs::path AutostartEntry() const { return Desktop() / "autostart" / "Docuvelle.desktop"; }
  fs::path ServiceUnit() const { return Root() / "systemd" / "docuvelle.service"; }
  fs::path LogrotateFile() const { return Root() / "logrotate.d" / "docuvelle"; }
  fs::path LogFolder() const { return Root() / "log"; }
  fs::path SystemctlLog() const { return Root() / "systemctl.log"; }
  // An installation as root starts the server as a service; an ordinary
  // user's gets the autostart entry.
  static bool AsRoot() { return ::geteuid() == 0; }
  // What a server started after the first installation leaves in the
  // registry: its counter advanced to fileId (eight hex digits) and the
  // first-start mark deleted.
  void AsIfTheServerRan(const std::string& fileId) const {
    // These are plain text edits, so only the exact first-installation lines match: FileId must
    // still be 00000001, and the FirstTime line is removed with its newline.
    std::string text = RegistryText();
    text = ReplaceAll(text, "\"FileId\"=dword:00000001", "\"FileId\"=dword:" + fileId);
    text = ReplaceAll(text, "\"FirstTime\"=dword:00000001\n", "");
    WriteFile(Registry(), text);
  }
  fs::path StartupEntry() const { return AsRoot() ? ServiceUnit() : AutostartEntry(); }

  std::map<std::string, std::string> Env() const {
    // Each variable points Setup at a place in the sandbox. The restart command and systemctl
    // become echo commands appending to logs, so a restart leaves a "reboot" line and each
    // systemctl call a line such as "systemctl daemon-reload". HOME and the XDG variables keep the
    // trash and configuration inside the sandbox.
    std::map<std::string, std::string> env = {
            {"DOCUVELLE_REGISTRY", Registry().string()},
            {"DOCUVELLE_SYSTEM_DIR", SystemFolder().string()},
            {"DOCUVELLE_WINDOWS_DIR", WindowsFolder().string()},
            {"DOCUVELLE_DESKTOP_ROOT", Desktop().string()},
            {"DOCUVELLE_RESTART_COMMAND", "echo reboot >> '" + RestartLog().string() + "'"},
            {"DOCUVELLE_SYSTEMD_DIR", (Root() / "systemd").string()},
            {"DOCUVELLE_LOGROTATE_DIR", (Root() / "logrotate.d").string()},
            {"DOCUVELLE_LOG_DIR", LogFolder().string()},
            {"DOCUVELLE_SERVICE_ACCOUNT", "nobody"},
            {"DOCUVELLE_SYSTEMCTL", "echo >>'" + SystemctlLog().string() + "' systemctl"},
            {"HOME", Home().string()},
            {"XDG_DATA_HOME", (Home() / ".local" / "share").string()},
            {"XDG_CONFIG_HOME", (Home() / ".config").string()},
            {"TMPDIR", TempFolder().string()}};
    // Without this variable Setup looks for the interpreter at the machine's own paths.
    if (!machineInterpreter_) env["DOCUVELLE_INTERPRETER_ROOT"] = InterpreterRoot().string();
    return env;
  }

  // Runs the program in the folder with the answers on its standard input,
  // expects the exit status and returns what it showed.
  std::string Run(const fs::path& program, const fs::path& folder, const std::vector<std::string>& args,
                  const std::string& answers, int status = 0) const {
    // The working folder is the distribution, so relative source names such as "./default.html"
    // resolve in it. Setup gets 120 seconds, and any output on standard error fails the test.
    Process setup(program, args, folder, Env(), answers);
    EXPECT_EQ(setup.Wait(std::chrono::seconds(120)), status) << setup.Stdout() << setup.Stderr();
    EXPECT_EQ(setup.Stderr(), "");
    return setup.Stdout();
  }

  // Answers of a first installation into the sandbox's folders.
  std::string FirstInstallAnswers(int port = 8080) const {
    // Yes to installing, the main folder, the data folder and the port, then yes to creating each
    // folder, since neither exists yet.
    return "y\n" + MainFolder().string() + "\n" + DataFolder().string() + "\n" + std::to_string(port) + "\ny\ny\n";
  }

  // What Setup shows for those answers up to the copying.
  std::string FirstInstallDialog() const {
    // The defaults shown are the dialog's own, port 80 included, not the sandbox's. Each create
    // question repeats the typed folder with a trailing separator.
    return kInstallQuestion + DialogPrompts("/opt/Tarnwick Software/Docuvelle", "/opt/Tarnwick Software/Docuvelle/data", 80) +
           "The directory [" + MainFolder().string() + "/] does not exist. Create directory? [y/N] \n" +
           "The directory [" + DataFolder().string() + "/] does not exist. Create directory? [y/N] \n";
  }

  static std::string DialogPrompts(const std::string& main, const std::string& data, unsigned port) {
    return "Docuvelle Server Installation\nInstall to directory: [" + main + "]: \nData Directory: [" + data +
           "]: \nTCP/IP Port: [" + std::to_string(port) + "]: \n";
  }

  // Empty text when Setup never wrote the file.
  std::string RegistryText() const { return fs::exists(Registry()) ? ReadFile(Registry()) : ""; }
  std::vector<std::string> ServerValues() const { return KeyValues(RegistryText(), kServerKey); }

 private:
  testsupport::TempDir dir_;
  bool machineInterpreter_ = false;
};

// A small distribution folder: the real Setup, sleep(1) standing in for
// the server program (so it can run), and tiny data files.
class FakeDistribution {
 public:
  // Both server programs are copies of /bin/sleep, so they are real executables a test can keep
  // running. Names in omitted are deleted after writing, so that Setup meets a missing source
  // file.
  explicit FakeDistribution(const std::vector<std::string>& omitted = {}) {
    fs::copy_file(Built("Setup", testsupport::SetupProgram()), Path() / "Setup");
    fs::copy_file("/bin/sleep", Path() / "Docuvelle");
    fs::copy_file("/bin/sleep", Path() / "docuvelle-submit");
    WriteFile(Path() / "license.txt", "licence\n");
    WriteFile(Path() / "searchForm.htm", "<html>%%header %%results</html>\n");
    WriteFile(Path() / "dvlban1.gif", "GIF89a");
    WriteFile(Path() / "default.html", "<html>default</html>\n");
    for (const std::string& name : omitted) fs::remove(Path() / name);
  }
  fs::path Path() const { return dir_.Path(); }
  fs::path Setup() const { return Path() / "Setup"; }

 private:
  testsupport::TempDir dir_;
};

// The seven files in copy order, which is also the order of the list file.
std::vector<std::string> InstalledFiles(const SetupSandbox& sandbox) {
  fs::path main = sandbox.MainFolder();
  std::vector<std::string> files;
  for (const fs::path& file : {main / "Docuvelle", main / "docuvelle-submit", main / "Setup", main / "license.txt",
                               main / "webdocs" / "searchForm.htm", main / "webdocs" / "dvlban1.gif",
                               main / "webdocs" / "default.html"}) {
    files.push_back(file.string());
  }
  return files;
}

// Each path on its own line ending in CRLF, as Setup writes the list.
std::string ListFileText(const std::vector<std::string>& files) {
  std::string text;
  for (const std::string& file : files) text += file + "\r\n";
  return text;
}

}  // namespace

TEST(Setup, OnlyTheUninstallFlagAsksForRemoval) {
  struct Case {
    std::vector<std::string> args;
    std::string question;
  };
  // Only "/UNINSTALL" and "-uninstall" switch to removal. A name without a sign, or with extra
  // letters, falls back to installation. Every run answers No and exits with 2.
  const Case cases[] = {{{"/UNINSTALL"}, kRemoveQuestion},
                        {{"-uninstall"}, kRemoveQuestion},
                        {{"uninstall"}, kInstallQuestion},
                        {{"-uninstallx"}, kInstallQuestion},
                        {{}, kInstallQuestion}};
  SetupSandbox sandbox;
  FakeDistribution distribution;
  for (const Case& c : cases) {
    EXPECT_EQ(sandbox.Run(distribution.Setup(), distribution.Path(), c.args, "n\n", 2), c.question)
        << ::testing::PrintToString(c.args);
  }
  // Declining never writes the registry file.
  EXPECT_EQ(sandbox.RegistryText(), "");
}

TEST(Setup, FirstInstallationWritesValuesEntryShortcutsAndList) {
  SetupSandbox sandbox;
  FakeDistribution distribution;
  std::string shown = sandbox.Run(distribution.Setup(), distribution.Path(), {}, sandbox.FirstInstallAnswers());
  EXPECT_EQ(shown, sandbox.FirstInstallDialog() + "The installation was successful.\n");

  std::string main = sandbox.MainFolder().string();
  // Values in file order; 0x1f90 is port 8080. A first installation sets FileId and FirstTime to
  // 1.
  EXPECT_EQ(sandbox.ServerValues(),
            (std::vector<std::string>{"MainPath=" + main, "GSPath=" + sandbox.GsPath(),
                                      "PortNumber=dword:00001f90", "DataPath=" + sandbox.DataFolder().string(),
                                      "FileId=dword:00000001", "FirstTime=dword:00000001"}));
  EXPECT_EQ(KeyValues(sandbox.RegistryText(), kUninstallKey),
            (std::vector<std::string>{"DisplayName=Docuvelle Server", "UninstallString=" + main + "/Setup -uninstall"}));

  // Every copied file is recorded, in copy order; nothing goes to the
  // system folder.
  EXPECT_EQ(ReadFile(sandbox.MainFolder() / "uninstall_copiedFiles"), ListFileText(InstalledFiles(sandbox)));
  EXPECT_TRUE(fs::is_empty(sandbox.SystemFolder()));
  EXPECT_TRUE(fs::is_directory(sandbox.DataFolder()));
  // Copying keeps the source file's permissions, executable bits included.
  EXPECT_EQ(fs::status(sandbox.MainFolder() / "Docuvelle").permissions(),
            fs::status(distribution.Path() / "Docuvelle").permissions());

  // The menu and autostart entries are expected to be identical.
  std::string entry = "[Desktop Entry]\nType=Application\nName=Docuvelle\nExec=\"" + main + "/Docuvelle\"\nPath=" + main +
                      "\nTerminal=false\n";
  EXPECT_EQ(ReadFile(sandbox.StartMenuEntry()), entry);
  if (SetupSandbox::AsRoot()) {
    EXPECT_FALSE(fs::exists(sandbox.AutostartEntry()));
    EXPECT_NE(ReadFile(sandbox.ServiceUnit()).find("ExecStart=\"" + main + "/Docuvelle\"\n"), std::string::npos);
    EXPECT_TRUE(fs::exists(sandbox.LogrotateFile()));
    // In this order: reload, enable, restart.
    EXPECT_EQ(ReadFile(sandbox.SystemctlLog()),
              "systemctl daemon-reload\nsystemctl enable docuvelle.service\nsystemctl restart docuvelle.service\n");
  } else {
    EXPECT_EQ(ReadFile(sandbox.AutostartEntry()), entry);
  }
  // No restart was requested.
  EXPECT_FALSE(fs::exists(sandbox.RestartLog()));
}

TEST(Setup, ReinstallationKeepsFileIdAndWritesNoFirstTime) {
  SetupSandbox sandbox;
  FakeDistribution distribution;
  sandbox.Run(distribution.Setup(), distribution.Path(), {}, sandbox.FirstInstallAnswers(8080));
  sandbox.AsIfTheServerRan("0000002a");  // ids up to 41 handed out

  // Yes to installing and to re-installing, then three empty lines take the dialog's defaults,
  // which now come from the registry. The folders exist, so no create questions follow.
  std::string shown = sandbox.Run(distribution.Setup(), distribution.Path(), {}, "y\ny\n\n\n\n");
  EXPECT_EQ(shown, kInstallQuestion + kReinstallQuestion +
                       SetupSandbox::DialogPrompts(sandbox.MainFolder().string(), sandbox.DataFolder().string(), 8080) +
                       "The installation was successful.\n");
  std::vector<std::string> values = sandbox.ServerValues();
  // Five values, because FirstTime is gone. FileId keeps 0x2a (42) instead of going back to 1.
  ASSERT_EQ(values.size(), 5u) << ::testing::PrintToString(values);
  EXPECT_EQ(values[2], "PortNumber=dword:00001f90");
  EXPECT_EQ(values[4], "FileId=dword:0000002a");
  EXPECT_EQ(ReadFile(sandbox.MainFolder() / "uninstall_copiedFiles"), ListFileText(InstalledFiles(sandbox)));
}

TEST(Setup, DecliningReinstallationChangesNothing) {
  SetupSandbox sandbox;
  FakeDistribution distribution;
  sandbox.Run(distribution.Setup(), distribution.Path(), {}, sandbox.FirstInstallAnswers());
  std::string before = sandbox.RegistryText();
  // Exit 2, with the registry text unchanged byte for byte.
  EXPECT_EQ(sandbox.Run(distribution.Setup(), distribution.Path(), {}, "y\nn\n", 2), kInstallQuestion + kReinstallQuestion);
  EXPECT_EQ(sandbox.RegistryText(), before);
}

TEST(Setup, CancelledDialogLeavesNoServerKey) {
  SetupSandbox sandbox;
  FakeDistribution distribution;
  // Escape in the dialog, then No to the question asked again.
  std::string shown = sandbox.Run(distribution.Setup(), distribution.Path(), {}, "y\n\x1b\nn\n", 2);
  // The dialog stops after its first prompt, and the install question comes again.
  EXPECT_EQ(shown, kInstallQuestion + "Docuvelle Server Installation\nInstall to directory: [/opt/Tarnwick Software/Docuvelle]: \n" +
                       kInstallQuestion);
  // Empty means the file holds no server key header at all.
  EXPECT_TRUE(KeyValues(sandbox.RegistryText(), kServerKey).empty());
  EXPECT_FALSE(fs::exists(sandbox.MainFolder()));
}

TEST(Setup, DialogChecksTrimAndAskAgain) {
  SetupSandbox sandbox;
  FakeDistribution distribution;
  std::string main = sandbox.MainFolder().string();
  std::string data = sandbox.DataFolder().string();
  // Blanks around the main folder and a trailing separator; an empty data
  // folder; a port of letters.
  std::string answers = "y\n  " + main + "/  \n   \nhttp\n81\n\n" + data + "\n\ny\ny\n";
  std::string shown = sandbox.Run(distribution.Setup(), distribution.Path(), {}, answers);
  // The port of letters is refused first and asked again, with "http" as its default, and 81 is
  // accepted. Only then is the empty data field reported and the whole dialog shown again, each
  // field offering the previous entry. The main folder is taken trimmed: one separator in the
  // create question, none in MainPath. 0x51 is 81.
  EXPECT_EQ(shown, kInstallQuestion +
                       SetupSandbox::DialogPrompts("/opt/Tarnwick Software/Docuvelle",
                                                   "/opt/Tarnwick Software/Docuvelle/data", 80) +
                       "Please enter a positive integer.\nTCP/IP Port: [http]: \ndata directory field is empty\n"
                       "Install to directory: [  " + main + "/  ]: \nData Directory: [   ]: \nTCP/IP Port: [81]: \n" +
                       "The directory [" + main + "/] does not exist. Create directory? [y/N] \n" +
                       "The directory [" + data + "/] does not exist. Create directory? [y/N] \n" +
                       "The installation was successful.\n");
  std::vector<std::string> values = sandbox.ServerValues();
  ASSERT_EQ(values.size(), 6u);
  EXPECT_EQ(values[0], "MainPath=" + main);
  EXPECT_EQ(values[2], "PortNumber=dword:00000051");
}

TEST(Setup, CopyFailureInPhaseThreeRollsBack) {
  SetupSandbox sandbox;
  FakeDistribution distribution({"default.html"});
  // default.html is copied in the third phase, so the files copied before it are deleted again and
  // the webdocs folder stays. No registry key and no menu entry is written, and the exit status is
  // 1.
  std::string shown = sandbox.Run(distribution.Setup(), distribution.Path(), {}, sandbox.FirstInstallAnswers(), 1);
  EXPECT_EQ(shown, sandbox.FirstInstallDialog() +
                       "Error copying webdocs files. File copy error. Source file [./default.html] does not exist.\n"
                       "The install failed.\n");
  for (const char* name : {"Docuvelle", "Setup", "license.txt", "webdocs/searchForm.htm", "webdocs/dvlban1.gif"}) {
    EXPECT_FALSE(fs::exists(sandbox.MainFolder() / name)) << name;
  }
  EXPECT_TRUE(fs::is_directory(sandbox.MainFolder() / "webdocs"));
  EXPECT_TRUE(fs::is_empty(sandbox.SystemFolder()));
  EXPECT_TRUE(KeyValues(sandbox.RegistryText(), kServerKey).empty());
  EXPECT_TRUE(KeyValues(sandbox.RegistryText(), kProductKey).empty());
  EXPECT_TRUE(KeyValues(sandbox.RegistryText(), kUninstallKey).empty());
  EXPECT_FALSE(fs::exists(sandbox.StartMenuEntry()));
}

TEST(Setup, ReinstallationOverRunningServerAsksForRestart) {
  SetupSandbox sandbox;
  FakeDistribution distribution;
  sandbox.Run(distribution.Setup(), distribution.Path(), {}, sandbox.FirstInstallAnswers());
  testsupport::RunningProgram server(sandbox.MainFolder() / "Docuvelle");
  // The distribution's server becomes a script, so the installed file can be told apart after
  // replacement.
  WriteFile(distribution.Path() / "Docuvelle", "#!/bin/sh\nexec sleep 1000\n");
  // Newer than the running one, so no question about overwriting a newer file.
  fs::last_write_time(distribution.Path() / "Docuvelle", fs::file_time_type::clock::now() + std::chrono::hours(1));

  // The final "y" answers the reboot question that follows the three default lines.
  std::string shown = sandbox.Run(distribution.Setup(), distribution.Path(), {}, "y\ny\n\n\n\ny\n");
  // The output from the last port prompt on.
  EXPECT_EQ(shown.substr(shown.rfind("TCP/IP Port")),
            "TCP/IP Port: [8080]: \nThe install was successful. You must now reboot the computer. Reboot now? [y/N] \n");
  // The restart command ran once.
  EXPECT_EQ(ReadFile(sandbox.RestartLog()), "reboot\n");
  // The running program's file was replaced all the same.
  EXPECT_EQ(ReadFile(sandbox.MainFolder() / "Docuvelle"), "#!/bin/sh\nexec sleep 1000\n");
  // The file replaced in use is no longer the installation's to delete.
  std::vector<std::string> recorded = InstalledFiles(sandbox);
  // Drops the first entry, the server program.
  recorded.erase(recorded.begin());
  EXPECT_EQ(ReadFile(sandbox.MainFolder() / "uninstall_copiedFiles"), ListFileText(recorded));
}

TEST(Setup, RemovalRefusesWhileTheServerRunsThenRemovesTheInstallation) {
  SetupSandbox sandbox;
  FakeDistribution distribution;
  sandbox.Run(distribution.Setup(), distribution.Path(), {}, sandbox.FirstInstallAnswers());
  // A stored document that must survive the removal.
  WriteFile(sandbox.DataFolder() / "1.ps", "%!PS document\n");
  fs::path installedSetup = sandbox.MainFolder() / "Setup";
  std::string before = sandbox.RegistryText();
  {
    testsupport::RunningProgram server(sandbox.MainFolder() / "Docuvelle");
    // Exit 1 with the busy-text-file message; the registry and the menu entry are untouched.
    EXPECT_EQ(sandbox.Run(installedSetup, sandbox.MainFolder(), {"-uninstall"}, "y\n", 1),
              kRemoveQuestion +
                  "You must shut down Docuvelle before attempting to un-install. Text file busy\n"
                  "The un-install failed.\n");
    EXPECT_EQ(sandbox.RegistryText(), before);
    EXPECT_TRUE(fs::exists(sandbox.StartMenuEntry()));
  }
  // Outside the block the server's object no longer exists, and the removal goes through.
  EXPECT_EQ(sandbox.Run(installedSetup, sandbox.MainFolder(), {"-uninstall"}, "y\n"),
            kRemoveQuestion + "The un-install succeded.\n");
  for (const std::string& file : InstalledFiles(sandbox)) EXPECT_FALSE(fs::exists(file)) << file;
  EXPECT_FALSE(fs::exists(sandbox.MainFolder() / "uninstall_copiedFiles"));
  EXPECT_EQ(ReadFile(sandbox.DataFolder() / "1.ps"), "%!PS document\n");
  for (const std::string& key : {kServerKey, kProductKey, kUninstallKey}) {
    EXPECT_TRUE(KeyValues(sandbox.RegistryText(), key).empty()) << key;
  }
  // The menu's subfolder goes as well.
  EXPECT_FALSE(fs::exists(sandbox.StartMenuEntry().parent_path()));
  EXPECT_FALSE(fs::exists(sandbox.StartupEntry()));
  // Removed desktop entries land in the user's trash. As an ordinary user, the autostart entry has
  // the same name as the menu entry, so it lands with ".2" before its extension; as root there is
  // none.
  EXPECT_TRUE(fs::exists(sandbox.TrashFiles() / "Docuvelle.desktop"));
  EXPECT_EQ(fs::exists(sandbox.TrashFiles() / "Docuvelle.2.desktop"), !SetupSandbox::AsRoot());
  EXPECT_FALSE(fs::exists(sandbox.LogrotateFile()));
}

// With no registry file, removal fails at opening the server key, with status 1.
TEST(Setup, RemovalWithoutInstallationFails) {
  SetupSandbox sandbox;
  FakeDistribution distribution;
  EXPECT_EQ(sandbox.Run(distribution.Setup(), distribution.Path(), {"-uninstall"}, "y\n", 1),
            kRemoveQuestion + "RegOpenKeyEx failed.. No such file or directory\nThe un-install failed.\n");
}

TEST(Setup, InstalledServerStoresSearchesAndConverts) {
  SetupSandbox sandbox;
  sandbox.UseMachineInterpreter();
  // The real distribution, built if missing, with the machine's interpreter.
  fs::path distribution = RealDistribution();
  int port = testsupport::FreePort();
  std::string shown = sandbox.Run(distribution / "Setup", distribution, {}, sandbox.FirstInstallAnswers(port));
  ASSERT_EQ(shown, sandbox.FirstInstallDialog() + "The installation was successful.\n");
  // The server uses the system's interpreter where its packages put it.
  EXPECT_EQ(sandbox.ServerValues().at(1), "GSPath=" + MachineGhostscriptFolder().string());
  EXPECT_EQ(fs::path(sandbox.GsPath()).parent_path(), "/usr/share/ghostscript");

  // The server starts from the main folder with the first-start values.
  Process server(sandbox.MainFolder() / "Docuvelle", {}, sandbox.MainFolder(), sandbox.Env());
  ASSERT_TRUE(testsupport::WaitForPort(port)) << server.Stderr();
  std::string document =
      "%!PS\n%title: Quarterly report\n%%(TX) zebra quarterly numbers\n"
      "/Helvetica findfont 14 scalefont setfont 72 720 moveto (zebra quarterly numbers) show showpage\n";
  std::string reply = testsupport::RawHttp(
      port, "POST /indexer?title=Quarterly+report HTTP/1.0\r\nContent-length: " + std::to_string(document.size()) +
                "\r\n\r\n" + document);
  EXPECT_NE(reply.find("Document Id: 1\r\n"), std::string::npos) << reply;

  // Indexing runs in the background: ask until the document is found.
  std::string page;
  // At most 200 tries, 50 ms apart, about ten seconds in all. The sleep is skipped once the page
  // holds the result, so the loop ends at once.
  for (int attempt = 0; attempt < 200 && page.find("viewDoc(1)") == std::string::npos; ++attempt) {
    page = testsupport::RawHttp(port, "GET /searcher?searchStr=zebra&SubmitSearch=Search&searchType=Keyword HTTP/1.0\r\n\r\n");
    if (page.find("viewDoc(1)") == std::string::npos) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_NE(page.find("viewDoc(1)"), std::string::npos) << page;
  EXPECT_NE(page.find("Quarterly report"), std::string::npos);

  std::string pdf = testsupport::RawHttp(port, "GET /searcher_1.pdfwrite HTTP/1.0\r\n\r\n");
  EXPECT_NE(pdf.find("\r\n\r\n%PDF-"), std::string::npos) << pdf.substr(0, 300);

  // The uninstaller, started as the uninstall entry says, waits for the
  // server to be stopped.
  fs::path installedSetup = sandbox.MainFolder() / "Setup";
  EXPECT_EQ(sandbox.Run(installedSetup, sandbox.MainFolder(), {"-uninstall"}, "y\n", 1),
            kRemoveQuestion +
                "You must shut down Docuvelle before attempting to un-install. Text file busy\n"
                "The un-install failed.\n");
  // SIGTERM must give exit status 0.
  server.Signal(SIGTERM);
  EXPECT_EQ(server.Wait(), 0);
  // The first start used up the mark; the next id is stored.
  std::vector<std::string> values = sandbox.ServerValues();
  // One document was stored, so the saved FileId is 2.
  EXPECT_EQ(std::count(values.begin(), values.end(), "FirstTime=dword:00000001"), 0);
  EXPECT_NE(std::find(values.begin(), values.end(), "FileId=dword:00000002"), values.end());

  EXPECT_EQ(sandbox.Run(installedSetup, sandbox.MainFolder(), {"-uninstall"}, "y\n"),
            kRemoveQuestion + "The un-install succeded.\n");
  EXPECT_FALSE(fs::exists(sandbox.MainFolder() / "Docuvelle"));
  EXPECT_TRUE(KeyValues(sandbox.RegistryText(), kServerKey).empty());
  // The document stays in the data folder after removal.
  EXPECT_TRUE(fs::exists(sandbox.DataFolder() / "1.ps"));
}

TEST(Setup, InstallationAndRemovalWriteOnlyTheMainFolderAndTheListedPlaces) {
  SetupSandbox sandbox;
  FakeDistribution distribution;
  // What Setup may write: the folders along the main folder and everything
  // in it (the data folder lies inside), the registry file, the menu and
  // autostart entries, and at the removal the user's trash.
  auto allowed = [&](const std::string& path, bool removal) {
    const fs::path main = sandbox.MainFolder();
    // mainFolderOrAbove accepts main and each folder above it, since Setup creates the path down
    // to it. registry accepts any file in the root whose name starts with registry.reg, so files
    // beside it with that prefix also pass.
    const bool mainFolderOrAbove = path == main.string() || Below(main, path);
    const bool registry = fs::path(path).parent_path() == sandbox.Root() &&
                          fs::path(path).filename().string().rfind("registry.reg", 0) == 0;
    // The trash and the folders leading to it are allowed only during removal.
    const bool trash = removal && (Below(path, sandbox.Home() / ".local" / "share" / "Trash") ||
                                   path == (sandbox.Home() / ".local").string() ||
                                   path == (sandbox.Home() / ".local" / "share").string() ||
                                   path == (sandbox.Home() / ".local" / "share" / "Trash").string());
    // An installation as root also makes the service: its unit, logrotate
    // file and log folder, and the recorded systemctl calls.
    bool service = false;
    for (const fs::path& place : {sandbox.Root() / "systemd", sandbox.Root() / "logrotate.d", sandbox.LogFolder()}) {
      service = service || path == place.string() || Below(path, place);
    }
    service = service || path == sandbox.SystemctlLog().string();
    // The desktop root and everything below it, which holds the menu and autostart entries.
    return mainFolderOrAbove || Below(path, main) || registry || Below(path, sandbox.Desktop()) ||
           path == sandbox.Desktop().string() || trash || (SetupSandbox::AsRoot() && service);
  };
  // Collects the changed paths that fall outside the allowed places; an empty list passes.
  auto unexpected = [&](const std::vector<std::string>& changes, bool removal) {
    std::vector<std::string> outside;
    for (const std::string& path : changes) {
      if (!allowed(path, removal)) outside.push_back(path);
    }
    return outside;
  };

  auto sandboxBefore = Snapshot(sandbox.Root());
  auto distributionBefore = Snapshot(distribution.Path());
  sandbox.Run(distribution.Setup(), distribution.Path(), {}, sandbox.FirstInstallAnswers());
  std::vector<std::string> installed = Changes(sandboxBefore, Snapshot(sandbox.Root()));
  EXPECT_EQ(unexpected(installed, false), std::vector<std::string>{});
  // The server program must be among the changes, so the check above covers a real installation.
  EXPECT_NE(std::find(installed.begin(), installed.end(), (sandbox.MainFolder() / "Docuvelle").string()),
            installed.end());
  // Setup must write nothing into the distribution it copies from.
  EXPECT_EQ(Changes(distributionBefore, Snapshot(distribution.Path())), std::vector<std::string>{});

  auto installedSnapshot = Snapshot(sandbox.Root());
  // Removal runs from the installed Setup in the main folder, as the uninstall entry names it.
  sandbox.Run(sandbox.MainFolder() / "Setup", sandbox.MainFolder(), {"-uninstall"}, "y\n");
  EXPECT_EQ(unexpected(Changes(installedSnapshot, Snapshot(sandbox.Root())), true), std::vector<std::string>{});
  // Nothing listed is left: only the folders and the data folder stay.
  for (const auto& entry : fs::recursive_directory_iterator(sandbox.MainFolder())) {
    EXPECT_TRUE(entry.is_directory()) << entry.path();
  }
}

TEST(Setup, FailedReinstallationKeepsTheConfigurationAndFileId) {
  SetupSandbox sandbox;
  FakeDistribution distribution;
  sandbox.Run(distribution.Setup(), distribution.Path(), {}, sandbox.FirstInstallAnswers(8080));
  sandbox.AsIfTheServerRan("00000039");  // ids up to 56 handed out
  const std::string before = sandbox.RegistryText();

  // The re-installation fails at its third phase, with a new port typed in.
  FakeDistribution broken({"default.html"});
  // Yes, yes, main and data taken by default, 81 typed for the port; exit status 1.
  std::string shown = sandbox.Run(broken.Setup(), broken.Path(), {}, "y\ny\n\n\n81\n", 1);
  EXPECT_EQ(shown.substr(shown.rfind("TCP/IP Port")),
            "TCP/IP Port: [8080]: \nError copying webdocs files. File copy error. Source file [./default.html] does "
            "not exist.\nThe install failed.\n");
  // The new port is not written: the whole text, with port 8080 and FileId 0x39 (57), stays as it
  // was.
  EXPECT_EQ(sandbox.RegistryText(), before);

  // The next installation goes on from the kept FileId.
  sandbox.Run(distribution.Setup(), distribution.Path(), {}, "y\ny\n\n\n\n");
  std::vector<std::string> values = sandbox.ServerValues();
  EXPECT_NE(std::find(values.begin(), values.end(), "FileId=dword:00000039"), values.end())
      << ::testing::PrintToString(values);
}

TEST(Setup, ExitStatusTellsSuccessFailureAndCancel) {
  SetupSandbox sandbox;
  FakeDistribution distribution;
  struct Case {
    std::string what;
    std::vector<std::string> args;
    std::string answers;
    int status;
  };
  const std::string install = sandbox.FirstInstallAnswers();
  // The cases share one sandbox and run in order. Removal fails before anything is installed, and
  // the installation in the middle is what makes the later re-installation question and both
  // removals possible. Input that ends at the first question counts as No.
  const Case cases[] = {
      {"removal without installation", {"-uninstall"}, "y\n", 1},
      {"installation declined", {}, "n\n", 2},
      {"input ends at the first question", {}, "", 2},
      {"dialog cancelled, installation not wanted", {}, "y\n\x1b\nn\n", 2},
      {"installation", {}, install, 0},
      {"re-installation declined", {}, "y\nn\n", 2},
      {"removal declined", {"-uninstall"}, "n\n", 2},
      {"removal", {"-uninstall"}, "y\n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sandbox.Run(distribution.Setup(), distribution.Path(), c.args, c.answers, c.status);
  }
}

TEST(Setup, MissingInterpreterPartFailsWithItsPhasesMessage) {
  const fs::path startup = MachineGhostscriptFolder() / "Resource" / "Init";
  struct Case {
    std::vector<InterpreterPart> present;
    std::string message;  // after the sandbox's interpreter root
  };
  // Each case lists the parts linked and the message expected, where {root} becomes the sandbox's
  // interpreter root. With libgs.so.10 the packages named are libgs10 and libgs10-common. The
  // cases show the order of checks: library, start-up files, then fonts.
  const Case cases[] = {
      {{}, "Error copying ghostscript dll. The interpreter library [{root}" + MachineLibrary().string() +
               "] is not installed (Debian package libgs" + LibraryName().substr(9) + ")."},
      {{InterpreterPart::kLibrary},
       "Error copying Microsoft Foundation Class dlls. The interpreter's start-up folder [{root}" + startup.string() +
           "] is not installed (Debian package libgs" + LibraryName().substr(9) + "-common)."},
      {{InterpreterPart::kLibrary, InterpreterPart::kStartupFiles},
       "Error copying Microsoft Foundation Class dlls. The interpreter's fonts folder [{root}" + kMachineFonts.string() +
           "] is not installed (Debian package fonts-urw-base35)."},
  };
  FakeDistribution distribution;
  for (const Case& c : cases) {
    // A fresh sandbox for each case; its interpreter tree is removed and only the case's parts are
    // linked again.
    SetupSandbox sandbox;
    fs::remove_all(sandbox.InterpreterRoot());
    for (InterpreterPart part : c.present) LinkInterpreterPart(sandbox.InterpreterRoot(), part);
    std::string shown = sandbox.Run(distribution.Setup(), distribution.Path(), {}, sandbox.FirstInstallAnswers(), 1);
    EXPECT_EQ(shown, sandbox.FirstInstallDialog() +
                         ReplaceAll(c.message, "{root}", sandbox.InterpreterRoot().string()) +
                         "\nThe install failed.\n");
    // Nothing copied stays, and no configuration names the missing part.
    for (const std::string& file : InstalledFiles(sandbox)) EXPECT_FALSE(fs::exists(file)) << file;
    EXPECT_TRUE(sandbox.ServerValues().empty());
    EXPECT_TRUE(fs::is_empty(sandbox.SystemFolder()));
  }
}

// An installation as the earlier installer left it: its values, its list
// naming the interpreter files it copied beside the main folder, and its
// copy of the library in the system folder with their time.
void LayOutEarlierInstallation(const SetupSandbox& sandbox, const std::string& library) {
  const fs::path main = sandbox.MainFolder();
  const fs::path gs = sandbox.GsFolder();
  // Each file is written with its own name as content.
  std::vector<fs::path> files = {main / "Docuvelle", main / "Setup", main / "license.txt", gs / "gs_init.ps",
                                 gs / "Fontmap", gs / "fonts" / "n019003l.pfb"};
  // Every file with the time of the interpreter packages' build, older
  // than the distribution's.
  const std::time_t packageTime = 1668713259;
  // utimbuf holds the access time, then the modification time.
  const utimbuf times{packageTime, packageTime};
  std::string list;
  for (const fs::path& file : files) {
    WriteFile(file, file.filename().string());
    ::utime(file.c_str(), &times);
    list += file.string() + "\r\n";
  }
  fs::create_directories(sandbox.DataFolder());
  WriteFile(main / "uninstall_copiedFiles", list);
  // The copy goes into the system folder under the machine library's name.
  const fs::path copy = sandbox.SystemFolder() / LibraryName();
  if (library == "copy" || library == "other time") {
    WriteFile(copy, "library");
    // "copy" keeps the package time and "other time" is 60 seconds newer; the access time is then
    // set equal to the modification time.
    utimbuf libraryTimes{packageTime, library == "copy" ? packageTime : packageTime + 60};
    libraryTimes.actime = libraryTimes.modtime;
    ::utime(copy.c_str(), &libraryTimes);
  } else if (library == "link") {
    // For "link", the library's name is a link to a differently named file.
    WriteFile(sandbox.SystemFolder() / (LibraryName() + ".00"), "an administrator's build");
    fs::create_symlink(LibraryName() + ".00", copy);
  }
  // The earlier installation's server key: GSPath names the gs folder, FileId is 12, and there is
  // no FirstTime.
  testsupport::WriteRegistry(sandbox.Registry(), kServerKey,
                             {testsupport::RegValue::Text("MainPath", main.string()),
                              testsupport::RegValue::Text("GSPath", gs.string()),
                              testsupport::RegValue::Dword("PortNumber", 8080),
                              testsupport::RegValue::Text("DataPath", sandbox.DataFolder().string()),
                              testsupport::RegValue::Dword("FileId", 12)});
}

TEST(Setup, EarlierInstallersInterpreterCopyGoesWithTheNextInstallationOrRemoval) {
  struct Case {
    std::string library;
    bool removal;
    bool libraryGoes;
  };
  // A library copy with the packages' time goes at installation or removal; one with another time,
  // or a link, stays. The gs folder goes in every case.
  const Case cases[] = {
      {"copy", false, true}, {"copy", true, true}, {"other time", false, false}, {"link", true, false}};
  FakeDistribution distribution;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.library + (c.removal ? ", removal" : ", installation"));
    SetupSandbox sandbox;
    LayOutEarlierInstallation(sandbox, c.library);
    if (c.removal) {
      std::string shown = sandbox.Run(distribution.Setup(), distribution.Path(), {"-uninstall"}, "y\n");
      // The last line: the search starts before the final newline to find the one before it.
      EXPECT_EQ(shown.substr(shown.rfind('\n', shown.size() - 2) + 1), "The un-install succeded.\n");
    } else {
      sandbox.Run(distribution.Setup(), distribution.Path(), {}, "y\ny\n\n\n\n");
      std::vector<std::string> values = sandbox.ServerValues();
      // GSPath now names the sandbox's interpreter, and FileId 12 (0x0c) is kept.
      EXPECT_NE(std::find(values.begin(), values.end(), "GSPath=" + sandbox.GsPath()), values.end());
      EXPECT_NE(std::find(values.begin(), values.end(), "FileId=dword:0000000c"), values.end());
    }
    EXPECT_FALSE(fs::exists(sandbox.GsFolder()));
    // symlink_status makes a remaining link count even when its target is gone.
    EXPECT_EQ(fs::exists(fs::symlink_status(sandbox.SystemFolder() / LibraryName())), !c.libraryGoes);
  }
}

TEST(Setup, FailedReinstallationKeepsTheEarlierInterpreterCopyItsConfigurationNames) {
  SetupSandbox sandbox;
  LayOutEarlierInstallation(sandbox, "copy");
  FakeDistribution broken({"default.html"});
  // The failed re-installation, with status 1, leaves the gs folder, the library copy and GSPath
  // as they were.
  sandbox.Run(broken.Setup(), broken.Path(), {}, "y\ny\n\n\n\n", 1);
  EXPECT_TRUE(fs::exists(sandbox.GsFolder() / "gs_init.ps"));
  EXPECT_TRUE(fs::exists(sandbox.SystemFolder() / LibraryName()));
  std::vector<std::string> values = sandbox.ServerValues();
  EXPECT_NE(std::find(values.begin(), values.end(), "GSPath=" + sandbox.GsFolder().string()), values.end());
}

TEST(Setup, MainFolderTooLongForTheListIsRefusedAtInstallation) {
  SetupSandbox sandbox;
  FakeDistribution distribution;
  // "/webdocs/searchForm.htm" makes the longest installed path; a list line
  // holds 258 characters of path.
  const std::string base = sandbox.Root().string() + "/";
  // fits holds base.size() + (258 - 23 - base.size()) = 235 characters. With the 23 of
  // "/webdocs/searchForm.htm", its longest file path is 258 long, while tooLong's is 259. base
  // must be shorter than 235, or the unsigned subtraction wraps.
  const std::string fits = base + std::string(258 - 23 - base.size(), 'd');
  const std::string tooLong = fits + "d";
  const std::string data = sandbox.DataFolder().string();
  // The too long folder is refused and the dialog asked again with it as the default. fits is
  // typed, data and port are taken by default, and both folders are created.
  std::string answers = "y\n" + tooLong + "\n" + data + "\n8080\n" + fits + "\n\n\ny\ny\n";
  std::string shown = sandbox.Run(distribution.Setup(), distribution.Path(), {}, answers);
  EXPECT_NE(shown.find("The install directory [" + tooLong + "] is too long: the installed file [" + tooLong +
                       "/webdocs/searchForm.htm] would get a path of 259 characters, and the list of installed files "
                       "holds paths of at most 258.\nDocuvelle Server Installation\nInstall to directory: [" +
                       tooLong + "]: "),
            std::string::npos)
      << shown;
  // The refused folder is never created.
  EXPECT_FALSE(fs::exists(tooLong));
  // 33 characters: the success line with its newline.
  EXPECT_EQ(shown.substr(shown.size() - 33), "The installation was successful.\n");
  // The longest main folder that fits is removed without a file left.
  EXPECT_EQ(sandbox.Run(fs::path(fits) / "Setup", fits, {"-uninstall"}, "y\n"),
            kRemoveQuestion + "The un-install succeded.\n");
  for (const auto& entry : fs::recursive_directory_iterator(fits)) {
    EXPECT_TRUE(entry.is_directory()) << entry.path();
  }
}

TEST(Setup, PermissionDeniedIsReportedWithThePath) {
  struct Case {
    std::string what;
    bool registryWritable;
    std::string mainFolder;  // below the sandbox root, which the user may not write
    int status;
    std::string shown;  // {main} and {registry} stand for the paths
  };
  const Case cases[] = {
      {"registry", false, "opt/Tarnwick Software/Docuvelle", 1,
       "RegCreateKeyEx failed.. Permission denied\nThe registry file [{registry}] cannot be written. Permission "
       "denied\nThe install failed.\n"},
      {"main folder", true, "opt/Tarnwick Software/Docuvelle", 1,
       "Error Docuvelle files. Error copying file [./Docuvelle] to [{main}/Docuvelle]. \r\nReason: Permission "
       "denied\nThe install failed.\n"},
      {"folder to create", true, "locked/Docuvelle", 2,
       "The directory [{main}/] does not exist. Create directory? [y/N] \nFailed to create directory [{main}]. "
       "Permission denied\n"},
  };
  FakeDistribution distribution;
  // The owner keeps every right and others may only read and enter, so the root and the
  // distribution stay readable to the other account.
  const auto readable = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                        fs::perms::others_exec;
  fs::permissions(distribution.Path(), readable);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetupSandbox sandbox;
    // The sandbox root is no longer writable by group or others.
    fs::permissions(sandbox.Root(), readable);
    const fs::path main = sandbox.Root() / c.mainFolder;
    // Creating the data folder also creates the main folder, whose write bit is taken away below.
    fs::create_directories(sandbox.DataFolder());
    fs::create_directories(sandbox.Root() / "locked");
    const fs::path registryFolder = sandbox.Root() / "etc";
    fs::create_directories(registryFolder);
    fs::path program = distribution.Setup();
    std::vector<std::string> args;
    // As root, the installation runs through setpriv with uid and gid 65534 and no supplementary
    // groups, so the root-owned sandbox folders are not its to write. The registry folder is
    // handed to that id in the cases that want it writable.
    if (::geteuid() == 0) {
      // Root may write anywhere: the installation runs as nobody.
      if (c.registryWritable) {
        ASSERT_EQ(::chown(registryFolder.c_str(), 65534, 65534), 0);
      }
      program = testsupport::FindProgram("setpriv");
      ASSERT_FALSE(program.empty());
      args = {"--reuid=65534", "--regid=65534", "--clear-groups", distribution.Setup().string()};
    } else {
      // Otherwise the owner's write bit is taken from the registry folder when the case wants it
      // unwritable, and from the main and locked folders always.
      if (!c.registryWritable) fs::permissions(registryFolder, fs::perms::owner_write, fs::perm_options::remove);
      for (const fs::path& folder : {sandbox.MainFolder(), sandbox.Root() / "locked"}) {
        fs::permissions(folder, fs::perms::owner_write, fs::perm_options::remove);
      }
    }
    std::map<std::string, std::string> env = sandbox.Env();
    env["DOCUVELLE_REGISTRY"] = (registryFolder / "registry.reg").string();
    // Answers: yes, main, data, 8080, and yes to creating a missing main folder. Only the locked
    // case asks that question, and it exits with 2 after the creation fails.
    Process setup(program, args, distribution.Path(), env,
                  "y\n" + main.string() + "\n" + sandbox.DataFolder().string() + "\n8080\ny\n");
    EXPECT_EQ(setup.Wait(std::chrono::seconds(120)), c.status) << setup.Stderr();
    std::string expected = ReplaceAll(c.shown, "{main}", main.string());
    expected = ReplaceAll(expected, "{registry}", env["DOCUVELLE_REGISTRY"]);
    EXPECT_NE(setup.Stdout().find(expected), std::string::npos) << setup.Stdout();
    // No message about a temporary file name may appear.
    EXPECT_EQ(setup.Stdout().find("temporary filename"), std::string::npos);
    // Nothing reaches the data folder in any case.
    EXPECT_TRUE(fs::is_empty(sandbox.DataFolder()));
    EXPECT_FALSE(fs::exists(main / "Docuvelle"));
    // The sandbox goes again with everything in it.
    for (const fs::path& folder : {sandbox.MainFolder(), sandbox.Root() / "locked", registryFolder}) {
      fs::permissions(folder, fs::perms::owner_write, fs::perm_options::add);
    }
  }
}

TEST(Setup, RemovalThatLeavesAListedFileFailsAndCanBeRunAgain) {
  SetupSandbox sandbox;
  FakeDistribution distribution;
  sandbox.Run(distribution.Setup(), distribution.Path(), {}, sandbox.FirstInstallAnswers());
  const std::string before = sandbox.RegistryText();
  // A listed file that cannot be deleted: a folder has taken its name.
  const fs::path stuck = sandbox.MainFolder() / "license.txt";
  fs::remove(stuck);
  // The folder holds a file, so it cannot be deleted as a file or as an empty folder.
  fs::create_directories(stuck / "inside");

  std::string shown = sandbox.Run(distribution.Setup(), distribution.Path(), {"-uninstall"}, "y\n", 1);
  // Exit 1, with the registry unchanged and the list rewritten to hold only the path still there.
  // The other listed files, the server program included, are gone.
  EXPECT_EQ(shown, kRemoveQuestion + "Unable to delete [" + stuck.string() + "]. Is a directory\nThe un-install failed.\n");
  EXPECT_EQ(sandbox.RegistryText(), before);
  EXPECT_EQ(ReadFile(sandbox.MainFolder() / "uninstall_copiedFiles"), ListFileText({stuck.string()}));
  EXPECT_FALSE(fs::exists(sandbox.MainFolder() / "Docuvelle"));

  fs::remove_all(stuck);
  // Once the folder is removed, a second run finishes: the list file and the server key both go.
  shown = sandbox.Run(distribution.Setup(), distribution.Path(), {"-uninstall"}, "y\n");
  EXPECT_EQ(shown, kRemoveQuestion + "The un-install succeded.\n");
  EXPECT_FALSE(fs::exists(sandbox.MainFolder() / "uninstall_copiedFiles"));
  EXPECT_TRUE(KeyValues(sandbox.RegistryText(), kServerKey).empty());
}

TEST(Setup, RemovalRefusesAListLineTooLongToReadWhole) {
  SetupSandbox sandbox;
  FakeDistribution distribution;
  sandbox.Run(distribution.Setup(), distribution.Path(), {}, sandbox.FirstInstallAnswers());
  const std::string before = sandbox.RegistryText();
  // As an earlier installer could write it for a long main folder.
  const std::string longPath = sandbox.MainFolder().string() + "/" + std::string(300, 'f');
  const fs::path list = sandbox.MainFolder() / "uninstall_copiedFiles";
  // One CRLF-ended line of more than 300 characters is appended to the list Setup wrote.
  WriteFile(list, ReadFile(list) + longPath + "\r\n");

  std::string shown = sandbox.Run(distribution.Setup(), distribution.Path(), {"-uninstall"}, "y\n", 1);
  // The message shows the first 259 characters followed by "...". Nothing is deleted, and the
  // registry stays as it was.
  EXPECT_EQ(shown, kRemoveQuestion + "The list of installed files [" + list.string() +
                       "] names a path longer than 258 characters, which is not deleted: [" + longPath.substr(0, 259) +
                       "...]\nThe un-install failed.\n");
  EXPECT_EQ(sandbox.RegistryText(), before);
  for (const std::string& file : InstalledFiles(sandbox)) EXPECT_TRUE(fs::exists(file)) << file;
}

TEST(Setup, RootInstallationRunsTheServerAsTheServiceAccount) {
  if (!SetupSandbox::AsRoot()) GTEST_SKIP() << "only an installation as root makes the service";
  SetupSandbox sandbox;
  fs::path distribution = RealDistribution();
  int port = testsupport::FreePort();
  ASSERT_EQ(sandbox.Run(distribution / "Setup", distribution, {}, sandbox.FirstInstallAnswers(port)),
            sandbox.FirstInstallDialog() + "The installation was successful.\n");
  // The main folder's log is a link into the log folder.
  EXPECT_EQ(fs::read_symlink(sandbox.MainFolder() / "zanduServer.log"), sandbox.LogFolder() / "zanduServer.log");

  // The server as systemd would start it: the unit's account, current
  // folder and command line.
  const std::string unit = ReadFile(sandbox.ServiceUnit());
  // value finds "\nKey=" and returns the rest of that line; the offset skips the newline, the key
  // and '='. Quotes around the whole value are dropped, so ExecStart="/x/y" gives /x/y. The key
  // must be in the unit.
  auto value = [&unit](const std::string& key) {
    const std::size_t start = unit.find("\n" + key + "=") + key.size() + 2;
    std::string text = unit.substr(start, unit.find('\n', start) - start);
    return text.front() == '"' ? text.substr(1, text.size() - 2) : text;
  };
  ASSERT_EQ(value("User"), "nobody");
  // The unit gives the server a private /tmp of its own; the sandbox's
  // temporary folder is not the account's to write.
  std::map<std::string, std::string> env = sandbox.Env();
  env.erase("TMPDIR");
  // The server runs as nobody with the unit's group and no supplementary groups, from the unit's
  // working folder. -port replaces the configured port with the free one.
  Process server("/usr/bin/setpriv",
                 {"--reuid=nobody", "--regid=" + value("Group"), "--clear-groups", "--", value("ExecStart"), "-port",
                  std::to_string(port)},
                 value("WorkingDirectory"), env);
  ASSERT_TRUE(testsupport::WaitForPort(port)) << server.Stderr();
  // SubmitSearchAndView must return an empty vector.
  EXPECT_EQ(testsupport::SubmitSearchAndView(port, 1), std::vector<std::string>{});
  server.Signal(SIGTERM);
  EXPECT_EQ(server.Wait(), 0) << server.Stderr();
  std::vector<std::string> values = sandbox.ServerValues();
  // One document was stored, so the saved FileId is 2.
  EXPECT_NE(std::find(values.begin(), values.end(), "FileId=dword:00000002"), values.end());
  EXPECT_TRUE(fs::exists(sandbox.LogFolder() / "Docuvelle Log.txt"));
  EXPECT_NE(ReadFile(sandbox.LogFolder() / "zanduServer.log").find("/indexer?title="), std::string::npos);

  // The log is removed first, so it then holds only the removal's systemctl calls: stop, disable,
  // reload, in that order.
  fs::remove(sandbox.SystemctlLog());
  fs::path installedSetup = sandbox.MainFolder() / "Setup";
  EXPECT_EQ(sandbox.Run(installedSetup, sandbox.MainFolder(), {"-uninstall"}, "y\n"),
            kRemoveQuestion + "The un-install succeded.\n");
  EXPECT_EQ(ReadFile(sandbox.SystemctlLog()),
            "systemctl stop docuvelle.service\nsystemctl disable --now docuvelle.service\nsystemctl daemon-reload\n");
  for (const fs::path& path : {sandbox.ServiceUnit(), sandbox.LogrotateFile(), sandbox.MainFolder() / "zanduServer.log"}) {
    // symlink_status makes the log link count even when its target is gone.
    EXPECT_FALSE(fs::exists(fs::symlink_status(path))) << path;
  }
  // The stored document stays after removal.
  EXPECT_TRUE(fs::exists(sandbox.DataFolder() / "1.ps"));
}
