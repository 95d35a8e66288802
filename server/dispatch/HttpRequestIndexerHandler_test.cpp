/*
 * Runs the intake handler through a real dispatcher in a sandboxed data folder set up by
 * sandbox_(true, 12), where the first id given out is 12. Each test builds a fake request with
 * Submission, dispatches it to "/indexer", and then checks the reply, the ".ps" and ".q" files in
 * the data folder, the title store and the stored next id. The indexer thread is held blocked, so
 * entry files can still be seen after a submission. IdsAfterIndexing releases the thread and
 * destroys the dispatcher, which waits for the queue, and then reads the word dictionary directly.
 */
#include "server/dispatch/HttpRequestIndexerHandler.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "server/dispatch/ZanduDispatcher.h"
#include "tests/support/ArchiveCheck.h"
#include "tests/support/DispatcherSandbox.h"
#include "tests/support/FakeHttpRequest.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::WriteFile;

// The marked line holds "Sir", which the tests below find under "sir". The mixed "\r\n" and "\n"
// line ends must come back byte for byte in the first test's read-back.
const char kDocument[] = "%!PS\r\n%title:Tax Return\r\n%%(TX)Dear Sir\n(x) show\r\n";

// A nullopt title leaves the parameter out, while "" sets an empty one; both are refused with 400.
// A nullopt body stands for a request with no body. The url only picks the handler named
// "indexer"; the title is read from params, not from the query text.
FakeHttpRequest Submission(const std::optional<std::string>& title, const std::optional<std::string>& body) {
  FakeHttpRequest request;
  request.url = "/indexer?title=...";
  if (title) request.params["title"] = *title;
  request.body = body;
  return request;
}

class IntakeTest : public ::testing::Test {
 protected:
  // The indexer waits at an earlier entry until the test reads the words.
  IntakeTest() : sandbox_(true, 12) {
    // This must come before Init, because Init attaches the intake handler and that starts the
    // indexer thread.
    sandbox_.BlockIndexer();
    dispatcher_ = std::make_unique<ZanduDispatcher>();
    // A failed Init does not stop the test here; the sandbox log is attached to show why it
    // failed.
    if (!dispatcher_->Init()) ADD_FAILURE() << sandbox_.Log();
  }
  // This runs before any member is destroyed. dispatcher_ is declared after sandbox_, so it is
  // destroyed first, and its destructor can then drain the queue instead of waiting on a blocked
  // thread.
  ~IntakeTest() override { sandbox_.ReleaseIndexer(); }

  void Submit(FakeHttpRequest& request) { EXPECT_TRUE(dispatcher_->Dispatch(request.url, request)); }
  std::string TitleOf(int id) {
    std::unique_ptr<DocumentInfo> info = dispatcher_->GetDocumentInfoFile().Find(id);
    return info ? info->Title() : "(none)";
  }
  // This is the next id as written to the configuration store; -1 means no value was found.
  int StoredFileId() const { return RegReadDword("FileId", -1); }
  // Stops the indexer (after everything queued) and reads the word index.
  std::vector<std::int32_t> IdsAfterIndexing(const std::string& word) {
    sandbox_.ReleaseIndexer();
    // Destroying the dispatcher waits until everything queued is indexed and closes the
    // dictionary, so it can be opened again below.
    dispatcher_.reset();
    // false means a missing dictionary is not created here.
    Dictionary dictionary(sandbox_.Data().string(), false);
    std::unique_ptr<WordEntry> entry = dictionary.Find(word.c_str(), static_cast<int>(word.size()));
    // A word that is not in the dictionary gives an empty list.
    return entry ? entry->Ids() : std::vector<std::int32_t>{};
  }

  DispatcherSandbox sandbox_;
  std::unique_ptr<ZanduDispatcher> dispatcher_;
};

TEST_F(IntakeTest, StoresRecordsQueuesAndAnswersWithTheId) {
  FakeHttpRequest request = Submission("Tax Return 2024", kDocument);
  Submit(request);

  EXPECT_TRUE(request.cannedCodes.empty());
  EXPECT_EQ(request.replyCode, 200);
  EXPECT_EQ(request.replyExtension, ".txt");
  EXPECT_EQ(request.sentData,
            "\r\n"
            "Document has been indexed and stored\r\n"
            "Document Id: 12\r\n"
            "You can find this document by going to the URL "
            "searcher?searchStr=12&SubmitSearch=Search&searchType=Document+ID\r\n");
  EXPECT_EQ(ReadFile(sandbox_.Data() / "12.ps"), kDocument);
  // The entry file is the queue entry written by Persist: the document's path, a comma, then the
  // id.
  EXPECT_EQ(ReadFile(sandbox_.Data() / "12.q"), sandbox_.DataFile("12.ps") + ",12");
  EXPECT_EQ(TitleOf(12), "Tax Return 2024");
  // Both the stored id and the id in memory have moved past 12.
  EXPECT_EQ(StoredFileId(), 13);
  EXPECT_EQ(GetFileId(), 13);

  FakeHttpRequest second = Submission("Second", "%%(TX)sir\n");
  Submit(second);
  EXPECT_NE(second.sentData.find("Document Id: 13\r\n"), std::string::npos);

  // The indexer is still blocked, so the second document's entry file is still there.
  EXPECT_TRUE(fs::exists(sandbox_.Data() / "13.q"));

  // Once both documents are indexed under "sir", their entry files are gone.
  EXPECT_EQ(IdsAfterIndexing("sir"), (std::vector<std::int32_t>{12, 13}));
  EXPECT_FALSE(fs::exists(sandbox_.Data() / "12.q"));
  EXPECT_FALSE(fs::exists(sandbox_.Data() / "13.q"));
}

TEST_F(IntakeTest, RefusedRequestsLeaveNothingBehindAndKeepTheId) {
  struct Case {
    const char* what;
    std::optional<std::string> title;
    std::optional<std::string> body;
    int code;
  };
  // Requests with no title or an empty title are refused with 400 before anything is written.
  // Requests with no body or an empty body get 500 from StageBody after the title was added; the
  // title is then deleted again.
  const Case cases[] = {
      {"no title", std::nullopt, kDocument, 400},
      {"empty title", "", kDocument, 400},
      {"no body", "t", std::nullopt, 500},
      {"empty body", "t", "", 500},
  };
  for (const Case& c : cases) {
    FakeHttpRequest request = Submission(c.title, c.body);
    Submit(request);
    EXPECT_EQ(request.cannedCodes, std::vector<int>{c.code}) << c.what;
    EXPECT_TRUE(request.sentData.empty()) << c.what;
    EXPECT_FALSE(fs::exists(sandbox_.Data() / "12.ps")) << c.what;
    EXPECT_FALSE(fs::exists(sandbox_.Data() / "12.q")) << c.what;
    EXPECT_EQ(TitleOf(12), "(none)") << c.what;
    EXPECT_EQ(StoredFileId(), 12) << c.what;
  }
  // After four refusals, id 12 is still the one given out.
  FakeHttpRequest accepted = Submission("t", kDocument);
  Submit(accepted);
  EXPECT_NE(accepted.sentData.find("Document Id: 12\r\n"), std::string::npos);
}

// A step of intake that fails after the title was recorded undoes what came
// before it: no document, no staging file, no entry file, no title, the
// same id for the next request.
TEST_F(IntakeTest, FailureOfAnyWriteLeavesNothingBehind) {
  struct Case {
    const char* blocked;  // a folder where intake wants to write this file
    const char* log;
  };
  // A folder with a file's name makes creating that file fail. Blocking "12.ps.part" stops the
  // body from being staged. Blocking "12.q" stops the entry file after the body was staged, so the
  // staging file must be removed as well.
  const Case cases[] = {
      {"12.ps.part", "HttpRequestIndexerHandler::storeFile() - failed to open file ["},
      {"12.q", "Error creating persistent queue entry "},
  };
  for (const Case& c : cases) {
    fs::create_directory(sandbox_.Data() / c.blocked);
    FakeHttpRequest request = Submission("t", kDocument);
    Submit(request);
    EXPECT_EQ(request.cannedCodes, std::vector<int>{500}) << c.blocked;
    EXPECT_FALSE(fs::exists(sandbox_.Data() / "12.ps")) << c.blocked;
    EXPECT_EQ(TitleOf(12), "(none)") << c.blocked;
    EXPECT_EQ(StoredFileId(), 12) << c.blocked;
    EXPECT_NE(sandbox_.Log().find(c.log), std::string::npos) << c.blocked;
    // The blocking folder is removed first, so it is not counted in the file checks below.
    fs::remove(sandbox_.Data() / c.blocked);
    EXPECT_TRUE(testsupport::FilesEndingWith(sandbox_.Data(), ".part").empty()) << c.blocked;
    EXPECT_TRUE(testsupport::FilesEndingWith(sandbox_.Data(), ".q").size() == 1) << c.blocked;  // the gate's
  }
  FakeHttpRequest accepted = Submission("t", kDocument);
  Submit(accepted);
  EXPECT_NE(accepted.sentData.find("Document Id: 12\r\n"), std::string::npos);
}

TEST_F(IntakeTest, ExistingDocumentIsNeitherOverwrittenNorRetitled) {
  WriteFile(sandbox_.Data() / "12.ps", "earlier document");
  // The existing title must survive, because the existing file is found before titles.Add runs.
  ASSERT_TRUE(dispatcher_->GetDocumentInfoFile().Add("Earlier Title", 12));

  FakeHttpRequest request = Submission("Intruder", kDocument);
  Submit(request);

  EXPECT_EQ(request.cannedCodes, std::vector<int>{500});
  EXPECT_EQ(ReadFile(sandbox_.Data() / "12.ps"), "earlier document");
  EXPECT_EQ(TitleOf(12), "Earlier Title");
  EXPECT_EQ(StoredFileId(), 12);
  EXPECT_FALSE(fs::exists(sandbox_.Data() / "12.q"));
  // The message says storeFile even though the request's own check logged it, because both paths
  // use LogAlreadyExists.
  EXPECT_NE(sandbox_.Log().find("HttpRequestIndexerHandler::storeFile() - file [" + sandbox_.DataFile("12.ps") +
                                "] already exists, reject request to overwrite."),
            std::string::npos);
}

TEST_F(IntakeTest, FailedReplyStillLeavesTheDocumentStoredAndQueued) {
  struct Case {
    bool headerSucceeds;
    const char* log;
  };
  const Case cases[] = {
      {false, "HttpRequestIndexerHandler::request() - SendReplyHeader failed."},
      {true, "HttpRequestIndexerHandler::request() - SendData failed."},
  };
  int id = 12;
  for (const Case& c : cases) {
    FakeHttpRequest request = Submission("t", kDocument);
    request.headerSucceeds = c.headerSucceeds;
    // When the header is sent, the failure comes at the first SendData, the "\r\n".
    request.dataSucceeds = false;
    Submit(request);
    EXPECT_TRUE(fs::exists(sandbox_.Data() / (std::to_string(id) + ".ps"))) << c.log;
    EXPECT_TRUE(fs::exists(sandbox_.Data() / (std::to_string(id) + ".q"))) << c.log;
    // The document is stored, queued and its id advanced before any reply is attempted, so a
    // failed reply undoes none of it.
    EXPECT_EQ(StoredFileId(), id + 1) << c.log;
    EXPECT_NE(sandbox_.Log().find(c.log), std::string::npos) << c.log;
    ++id;
  }
  EXPECT_EQ(IdsAfterIndexing("sir"), (std::vector<std::int32_t>{12, 13}));
}

// Pointing the configuration store into a missing folder makes SetFileId fail. The id in memory
// still advances, so the next request gets 13.
TEST_F(IntakeTest, UnwritableConfigurationIsLoggedAndTheRequestSucceeds) {
  ::setenv("DOCUVELLE_REGISTRY", (sandbox_.Data() / "missing" / "registry.reg").c_str(), 1);
  FakeHttpRequest request = Submission("t", kDocument);
  Submit(request);

  EXPECT_NE(request.sentData.find("Document Id: 12\r\n"), std::string::npos);
  EXPECT_NE(sandbox_.Log().find(
                "HttpRequestIndexerHandler::storeFile() - failed to update registry with next document Id 13."),
            std::string::npos);
  FakeHttpRequest next = Submission("t", kDocument);
  Submit(next);
  EXPECT_NE(next.sentData.find("Document Id: 13\r\n"), std::string::npos);
}

}  // namespace
