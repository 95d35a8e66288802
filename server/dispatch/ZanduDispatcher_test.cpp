/*
 * Checks how the dispatcher builds document paths, that a first start creates both stores and
 * routes requests to the handlers, and that a later start fails, with a log entry, when either
 * store is missing.
 */
#include "server/dispatch/ZanduDispatcher.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <optional>
#include <string>

#include "tests/support/DispatcherSandbox.h"
#include "tests/support/FakeHttpRequest.h"

namespace {

namespace fs = std::filesystem;

TEST(ZanduDispatcherTest, DocumentPathIsDataFolderSlashDigitsDotPs) {
  DispatcherSandbox sandbox(true, 1);
  Settings().DataPath = "/srv/archive";
  ZanduDispatcher dispatcher;
  Settings().DataPath = "/elsewhere";  // the folder is copied at construction

  struct TextCase {
    std::string idText;
    std::optional<std::string> path;
  };
  // Only texts made entirely of digits give a path, and leading zeros are kept. Signs, spaces,
  // suffixes and separators are all refused.
  const TextCase textCases[] = {
      {"0042", "/srv/archive/0042.ps"}, {"7", "/srv/archive/7.ps"}, {"", std::nullopt},
      {"12a", std::nullopt},            {"a12", std::nullopt},      {"-5", std::nullopt},
      {" 5", std::nullopt},             {"5.ps", std::nullopt},     {"../5", std::nullopt},
  };
  for (const TextCase& c : textCases) EXPECT_EQ(dispatcher.GetDocumentPath(c.idText), c.path) << c.idText;

  EXPECT_EQ(dispatcher.GetDocumentPath(17), "/srv/archive/17.ps");
  // The int overload formats into a 35-character buffer, which holds INT_MAX in full.
  EXPECT_EQ(dispatcher.GetDocumentPath(INT_MAX), "/srv/archive/2147483647.ps");
  // -5 formats as "-5", and the digit check then refuses it.
  EXPECT_EQ(dispatcher.GetDocumentPath(-5), std::nullopt);
  EXPECT_EQ(dispatcher.DataFolder(), "/srv/archive");
}

TEST(ZanduDispatcherTest, FirstStartCreatesTheStoresAndRoutesToBothHandlers) {
  DispatcherSandbox sandbox(true, 1);
  ZanduDispatcher dispatcher;
  ASSERT_TRUE(dispatcher.Init());
  EXPECT_TRUE(fs::exists(sandbox.Data() / "words.gdbm"));
  EXPECT_TRUE(fs::exists(sandbox.Data() / "docTitles.gdbm"));
  ASSERT_NE(dispatcher.GetDictionary(), nullptr);

  FakeHttpRequest submission;  // no title: the intake handler refuses it
  // Dispatch returns true because a handler is named in the target; that handler then answers with
  // 400.
  EXPECT_TRUE(dispatcher.Dispatch("/indexer?author=x", submission));
  EXPECT_EQ(submission.cannedCodes, std::vector<int>{400});

  FakeHttpRequest staticFile;
  // There is no handler named "index.html", so Dispatch returns false and nothing is sent.
  EXPECT_FALSE(dispatcher.Dispatch("/index.html", staticFile));
  EXPECT_TRUE(staticFile.cannedCodes.empty());
}

TEST(ZanduDispatcherTest, LaterStartWithoutTheDictionaryFails) {
  DispatcherSandbox sandbox(false, 1);
  ZanduDispatcher dispatcher;
  EXPECT_FALSE(dispatcher.Init());
  EXPECT_FALSE(fs::exists(sandbox.Data() / "words.gdbm"));
  EXPECT_NE(sandbox.Log().find("ZanduDispatcher::Init() - open of dictionary failed. Filepath [" +
                               sandbox.Data().string() + "]"),
            std::string::npos);
}

TEST(ZanduDispatcherTest, MissingTitlesFileFailsAndDestructionStopsTheIndexer) {
  DispatcherSandbox sandbox(false, 1);
  { Dictionary earlierRun(sandbox.Data().string(), true); }  // words.gdbm exists
  {
    ZanduDispatcher dispatcher;
    EXPECT_FALSE(dispatcher.Init());
  }  // returns only once the indexer thread has ended
  EXPECT_NE(sandbox.Log().find("ZanduDispatcher::Init() - open of document titles file " +
                               sandbox.DataFile("docTitles.gdbm") + " failed."),
            std::string::npos);
  // Init may not create the titles file on a later start, so it stays absent.
  EXPECT_FALSE(fs::exists(sandbox.Data() / "docTitles.gdbm"));
}

}  // namespace
