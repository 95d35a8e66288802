// Test fixture: a CWebDoc listening on a free loopback port of this
// process, with the message loop pumped by the test while a client thread
// talks to it. The web folder, access log and server log live in a
// temporary folder that is the current folder during the test.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <utility>
#include <vector>

#include "platform/MessageLoop.h"
#include "server/http/CClient.h"
#include "server/http/CWebDoc.h"
#include "server/shell/AppState.h"
#include "server/shell/ServerSettings.h"
#include "server/shell/WindowMessages.h"
#include "tests/support/TestSupport.h"

namespace loopbacktest {

namespace fs = std::filesystem;

// The main window of these tests: records every message and, unless told
// otherwise, closes the connection named by the kill-socket message.
class RecordingWindow : public platform::Window {
 public:
  explicit RecordingWindow(CWebDoc* document) : document_(document) {}
  void WindowProc(unsigned message, std::intptr_t lParam) override {
    messages.emplace_back(message, lParam);
    if (message == kMsgKillSocket && killOnMessage) {
      document_->KillSocket(reinterpret_cast<CClient*>(lParam));
    }
  }
  bool killOnMessage = true;
  std::vector<std::pair<unsigned, std::intptr_t>> messages;

 private:
  CWebDoc* document_;
};

class LoopbackServerTest : public ::testing::Test {
 protected:
  static constexpr std::time_t kNow = 1700000000;  // Tue, 14 Nov 2023 22:13:20 GMT

  void SetUp() override {
    savedSettings_ = Settings();
    savedState_ = TheAppState();
    ServerSettings& settings = Settings();
    settings.MainPath = (cwd_.Path() / "main").string();
    settings.webFolder = settings.MainPath + "/webdocs/";
    settings.accessLogPath = settings.MainPath + "/zanduServer.log";
    settings.port = testsupport::FreePort();
    fs::create_directories(WebFolder());
    document_ = std::make_unique<CWebDoc>(Dispatcher());
    document_->SetClock([this] { return now_; });
    InstallWindow();
    ASSERT_TRUE(document_->OnNewDocument());
  }

  void TearDown() override {
    if (document_) document_->OnCloseDocument();
    platform::MessageLoop::Instance().SetMainWindow(nullptr);
    document_.reset();
    window_.reset();
    // Whatever is still queued for the objects just destroyed runs now.
    auto& context = platform::MessageLoop::Instance().Context();
    context.restart();
    context.poll();
    Settings() = savedSettings_;
    TheAppState() = savedState_;
  }

  // The dispatcher the document is built with; none by default.
  virtual RequestRouter* Dispatcher() { return nullptr; }
  virtual void InstallWindow() {
    window_ = std::make_unique<RecordingWindow>(document_.get());
    platform::MessageLoop::Instance().SetMainWindow(window_.get());
  }

  fs::path WebFolder() const { return cwd_.Path() / "main" / "webdocs"; }
  fs::path AccessLogFile() const { return cwd_.Path() / "main" / "zanduServer.log"; }
  int Port() const { return Settings().port; }

  // Runs the message loop until done() holds (bounded, so a fault fails
  // the test instead of hanging it).
  void Pump(const std::function<bool()>& done) {
    auto& context = platform::MessageLoop::Instance().Context();
    for (int round = 0; round < 6000 && !done(); ++round) {
      if (context.stopped()) context.restart();
      context.run_for(std::chrono::milliseconds(5));
    }
  }

  // Runs the message loop while work runs on a client thread.
  template <typename Work>
  auto WhilePumping(Work work) {
    auto result = std::async(std::launch::async, std::move(work));
    Pump([&] { return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    return result.get();
  }

  // Sends the request on a fresh connection and reads the reply until the
  // server closes the connection.
  std::string Exchange(const std::string& request) {
    const int port = Port();
    return WhilePumping([port, request] { return testsupport::RawHttp(port, request, std::chrono::seconds(30)); });
  }

  std::string ReadToEnd(testsupport::RawConnection& connection) {
    return WhilePumping([&connection] { return connection.ReadToEnd(std::chrono::seconds(30)); });
  }

  // The access log's text once the document has closed it.
  std::string ClosedAccessLog() {
    document_->OnCloseDocument();
    return testsupport::ReadFile(AccessLogFile());
  }

  bool HasStatusLine(const std::string& line) const {
    for (const std::string& status : document_->StatusLines()) {
      if (status == line) return true;
    }
    return false;
  }

  testsupport::TempCurrentDir cwd_;
  ServerSettings savedSettings_;
  AppState savedState_;
  std::unique_ptr<CWebDoc> document_;
  std::unique_ptr<RecordingWindow> window_;
  std::time_t now_ = kNow;
};

}  // namespace loopbacktest
