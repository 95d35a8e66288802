#include "server/dispatch/HandlerList.h"

#include <gtest/gtest.h>

#include <string>

#include "server/dispatch/HttpRequestHandler.h"
#include "tests/support/FakeHttpRequest.h"
#include "tests/support/TestSupport.h"

namespace {

class RecordingHandler : public HttpRequestHandler {
 public:
  explicit RecordingHandler(const char* name) : name_(name) {}
  const char* GetName() const override { return name_; }
  void HandleRequest(HttpRequest&) override { ++handled; }
  void SetDispatcher(ZanduDispatcher* dispatcher) override {
    ++attached;
    HttpRequestHandler::SetDispatcher(dispatcher);
  }
  int handled = 0;
  int attached = 0;

 private:
  const char* name_;
};

// The dispatcher's arrangement: the search handler first, then the intake
// handler; the search handler also takes the view requests.
class TestHandlerList : public HandlerList {
 public:
  TestHandlerList() : HandlerList(nullptr) {
    Push(&searcher);
    Push(&indexer);
    SetViewHandler(&searcher);
  }
  using HandlerList::Push;

  RecordingHandler searcher{"searcher"};
  RecordingHandler indexer{"indexer"};
};

TEST(HandlerListTest, RoutesByNameFollowedByQuestionMarkThenByViewPrefix) {
  struct Case {
    std::string target;
    const char* handler;  // null: not handled
  };
  const Case cases[] = {
      {"/indexer?title=Report", "indexer"},
      {"/searcher?start=1", "searcher"},
      {"indexer?title=x", "indexer"},
      // Both patterns: the handler registered first wins, wherever it stands.
      {"/indexer?searchStr=searcher?", "searcher"},
      {"/searcher?q=indexer?", "searcher"},
      // Anywhere in the target, also in the query of a static file.
      {"/docs/page.html?from=indexer?", "indexer"},
      {"/xsearcher?start", "searcher"},
      {"/searcher_12.pdfwrite", "searcher"},
      {"/a/searcher_", "searcher"},
      // Only the first occurrence of the view prefix is looked at.
      {"/searchers/searcher_12.ps", nullptr},
      {"/searcher/searcher_12.ps", nullptr},
      {"/searcher", nullptr},
      {"/indexer_5", nullptr},
      {"/indexer", nullptr},
      {"/Indexer?title=x", nullptr},
      {"/Searcher?start=1", nullptr},
      {"/Searcher_1.ps", nullptr},
      {"/index.html", nullptr},
      {"", nullptr},
      // The target is a terminated text.
      {std::string("/static.html\0indexer?", 21), nullptr},
  };
  for (const Case& c : cases) {
    TestHandlerList list;
    FakeHttpRequest request;
    const bool handled = list.Dispatch(c.target, request);
    EXPECT_EQ(handled, c.handler != nullptr) << c.target;
    const std::string expected = c.handler ? c.handler : "";
    EXPECT_EQ(list.searcher.handled, expected == "searcher" ? 1 : 0) << c.target;
    EXPECT_EQ(list.indexer.handled, expected == "indexer" ? 1 : 0) << c.target;
  }
}

TEST(HandlerListTest, PushAttachesEachHandlerOnceAndRefusesAFourth) {
  testsupport::TempCurrentDir sandbox;
  TestHandlerList list;
  RecordingHandler third("third");
  RecordingHandler fourth("fourth");
  list.Push(&third);
  list.Push(&fourth);

  EXPECT_EQ(list.searcher.attached, 1);
  EXPECT_EQ(list.indexer.attached, 1);
  EXPECT_EQ(third.attached, 1);
  EXPECT_EQ(fourth.attached, 0);
  FakeHttpRequest request;
  EXPECT_TRUE(list.Dispatch("/third?", request));
  EXPECT_FALSE(list.Dispatch("/fourth?", request));
  EXPECT_NE(sandbox.Log().find("HandlerList::Push() - no room for handler fourth."), std::string::npos);
}

}  // namespace
