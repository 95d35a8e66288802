// Printing to the archive end to end: a private CUPS scheduler (its own
// configuration, spool and log folders, listening on a loopback port only)
// with the built backend, a queue added with lpadmin, a PDF printed with
// lp, and its words found by a search on the real server. The scheduler
// must start as root, so elsewhere the test says so and is skipped; it
// never reads or changes the machine's own printing setup.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <sstream>

#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using testsupport::BuildDir;
using testsupport::FindProgram;
using testsupport::Process;
using testsupport::ReadFile;
using testsupport::ServerSandbox;
using testsupport::TempDir;
using testsupport::WriteFile;

// The system's scheduler programs (filters, helpers) that the private
// scheduler borrows; its backends are only ours.
const fs::path kSystemServerBin = "/usr/lib/cups";

fs::path SchedulerProgram() {
  for (const fs::path& candidate : {fs::path("/usr/sbin/cupsd"), FindProgram("cupsd")}) {
    if (!candidate.empty() && fs::exists(candidate)) return candidate;
  }
  return {};
}

// A CUPS scheduler in a folder of its own. The programs it runs for a job
// run as the account "lp", so its folders and the programs it runs are
// copied where that account can reach them.
class PrivateScheduler {
 public:
  PrivateScheduler(const fs::path& backend, const fs::path& submitProgram) : port_(testsupport::FreePort()) {
    fs::permissions(Root(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
    for (const char* folder : {"etc", "spool/tmp", "cache", "run", "log", "bin/backend", "programs", "ssl"}) {
      fs::create_directories(Root() / folder);
    }
    for (const auto& entry : fs::directory_iterator(kSystemServerBin)) {
      if (entry.path().filename() == "backend") continue;
      fs::create_directory_symlink(entry.path(), Root() / "bin" / entry.path().filename());
    }
    fs::copy_file(backend, Root() / "bin/backend/docuvelle");
    fs::copy_file(submitProgram, SubmitProgram());
    // Every place the scheduler reads or writes lies in the folder; it runs
    // only our backend, and gives it the program to run.
    std::string files;
    for (const auto& [directive, value] : std::vector<std::pair<std::string, std::string>>{
             {"ServerRoot", Root() / "etc"}, {"RequestRoot", Root() / "spool"}, {"TempDir", Root() / "spool/tmp"},
             {"CacheDir", Root() / "cache"}, {"StateDir", Root() / "run"}, {"ServerBin", Root() / "bin"},
             {"ServerKeychain", Root() / "ssl"}, {"CreateSelfSignedCerts", "no"}, {"Printcap", Root() / "run/printcap"},
             {"AccessLog", Root() / "log/access_log"}, {"ErrorLog", ErrorLog()}, {"PageLog", Root() / "log/page_log"},
             {"SetEnv", "DOCUVELLE_SUBMIT " + SubmitProgram().string()}}) {
      files += directive + " " + value + "\n";
    }
    WriteFile(FilesConf(), files);
    // Loopback only, no browsing, no web pages, and everybody on loopback
    // may administer it: nobody else can reach it. A job that waits for the
    // archive is tried again after a second.
    WriteFile(DaemonConf(), "Listen 127.0.0.1:" + std::to_string(port_) +
                                "\nLogLevel debug\nJobRetryInterval 1\nBrowsing No\nWebInterface No\nDefaultAuthType None\n"
                                "<Location />\n  Order allow,deny\n  Allow from 127.0.0.1\n</Location>\n"
                                "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n");
  }

  ~PrivateScheduler() {
    if (daemon_ && daemon_->Running()) {
      daemon_->Signal(SIGTERM);
      daemon_->Wait();
    }
  }

  // Empty when it started; else what went wrong.
  std::string Start() {
    daemon_ = std::make_unique<Process>(
        SchedulerProgram(), std::vector<std::string>{"-f", "-c", DaemonConf().string(), "-s", FilesConf().string()},
        Root(), std::map<std::string, std::string>{});
    if (testsupport::WaitForPort(port_)) return "";
    return "cupsd did not start: " + daemon_->Stderr() + ErrorLogText();
  }

  // Runs a CUPS client program against this scheduler: its exit status
  // and what it printed.
  std::pair<int, std::string> Client(const std::string& name, std::vector<std::string> args) const {
    args.insert(args.begin(), {"-h", "127.0.0.1:" + std::to_string(port_)});
    Process client(FindProgram(name), args, Root(), {});
    const int status = client.Wait(std::chrono::seconds(60));
    return {status, client.Stdout() + client.Stderr()};
  }

  fs::path ErrorLog() const { return Root() / "log/error_log"; }
  std::string ErrorLogText() const { return fs::exists(ErrorLog()) ? ReadFile(ErrorLog()) : ""; }

 private:
  const fs::path& Root() const { return dir_.Path(); }
  fs::path FilesConf() const { return Root() / "etc/cups-files.conf"; }
  fs::path DaemonConf() const { return Root() / "etc/cupsd.conf"; }
  fs::path SubmitProgram() const { return Root() / "programs/docuvelle-submit"; }

  TempDir dir_;
  int port_;
  std::unique_ptr<Process> daemon_;
};

// The scheduler's log lines about jobs, for a failure message.
std::string JobLines(const std::string& log) {
  std::string lines;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);) {
    if (line.find("[Job ") != std::string::npos && line.find("envp[") == std::string::npos) lines += line + "\n";
  }
  return lines;
}

class PrintingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "cupsd starts only as root: the print-to-archive test is skipped";
    if (SchedulerProgram().empty() || FindProgram("lpadmin").empty() || FindProgram("lp").empty()) {
      GTEST_SKIP() << "cupsd, lpadmin or lp is missing (Debian's cups-daemon and cups-client, "
                      "scripts/install-deps test): the print-to-archive test is skipped";
    }
    const fs::path backend = BuildDir() / "printing" / "docuvelle";
    const fs::path submit = BuildDir() / "submit" / "docuvelle-submit";
    ASSERT_TRUE(fs::exists(backend)) << backend;
    ASSERT_TRUE(fs::exists(submit)) << submit;
    sandbox_.InstallWebDocs();

    // A PDF as applications print it: made by the interpreter from a page
    // of text, with no marks of the archive's own.
    WriteFile(work_.Path() / "survey.ps",
              "%!PS\n/Helvetica findfont 18 scalefont setfont\n72 700 moveto (Pelican harbour survey) show\n"
              "72 670 moveto (Moorings counted at dawn) show showpage\n");
    Process pdfwrite(FindProgram("gs"),
                     {"-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pdfwrite", "-sOutputFile=" + Pdf().string(),
                      (work_.Path() / "survey.ps").string()},
                     work_.Path(), {});
    ASSERT_EQ(pdfwrite.Wait(), 0) << pdfwrite.Stderr();

    scheduler_ = std::make_unique<PrivateScheduler>(backend, submit);
    ASSERT_EQ(scheduler_->Start(), "");
    // The queue as the README adds it: a raw queue, so the job reaches the
    // backend as the application sent it.
    const auto [added, output] = scheduler_->Client(
        "lpadmin", {"-p", "Archive", "-E", "-v", "docuvelle://127.0.0.1:" + std::to_string(sandbox_.Port()), "-m", "raw"});
    ASSERT_EQ(added, 0) << output;
  }

  fs::path Pdf() const { return work_.Path() / "survey.pdf"; }

  void Print(const std::string& title) {
    const auto [printed, output] = scheduler_->Client("lp", {"-d", "Archive", "-t", title, Pdf().string()});
    ASSERT_EQ(printed, 0) << output;
    EXPECT_NE(output.find("request id is Archive-1"), std::string::npos) << output;
  }

  std::string Search(const std::string& word) const { return testsupport::KeywordSearch(sandbox_.Port(), word); }

  // The job, its conversion and the indexing all run in the background:
  // searches until the document turns up; the last result page.
  std::string SearchUntilFiled(const std::string& word) const {
    return testsupport::SearchUntilListed(sandbox_.Port(), word, 1, std::chrono::seconds(120));
  }

  ServerSandbox sandbox_;
  TempDir work_;
  std::unique_ptr<PrivateScheduler> scheduler_;
};

TEST_F(PrintingTest, APrintedPdfIsFiledUnderTheJobTitleAndFoundByItsWords) {
  const std::unique_ptr<Process> server = sandbox_.StartServer();
  ASSERT_TRUE(server->Running()) << server->Stderr();
  Print("Lighthouse notes");

  const std::string page = SearchUntilFiled("pelican");
  ASSERT_NE(page.find("viewDoc(1)"), std::string::npos)
      << page << "\nThe scheduler's job log:\n" << JobLines(scheduler_->ErrorLogText());
  EXPECT_NE(page.find("Lighthouse notes"), std::string::npos) << page;
  const std::string second = Search("moorings");
  EXPECT_NE(second.find("viewDoc(1)"), std::string::npos) << second;
  EXPECT_TRUE(testsupport::WaitForFileText(scheduler_->ErrorLog(), "[Job 1] Job completed."))
      << JobLines(scheduler_->ErrorLogText());
}

TEST_F(PrintingTest, AJobPrintedWhileTheArchiveIsDownIsFiledOnceItIsBack) {
  Print("Lighthouse notes");
  ASSERT_TRUE(testsupport::WaitForFileText(scheduler_->ErrorLog(), "does not answer; the job waits and is tried again."))
      << JobLines(scheduler_->ErrorLogText());

  const std::unique_ptr<Process> server = sandbox_.StartServer();
  ASSERT_TRUE(server->Running()) << server->Stderr();
  const std::string page = SearchUntilFiled("harbour");
  ASSERT_NE(page.find("viewDoc(1)"), std::string::npos)
      << page << "\nThe scheduler's job log:\n" << JobLines(scheduler_->ErrorLogText());
  EXPECT_NE(page.find("Lighthouse notes"), std::string::npos) << page;
}

}  // namespace
