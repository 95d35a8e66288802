/*
 * Runs one worker thread per queue. The owner adds entries through ThreadQueue, and Shutdown
 * queues a stop behind them, then polls the stopped flag that the worker sets and joins the
 * thread.
 */
#include "server/indexing/QueueThread.h"

#include <chrono>
#include <system_error>

#include "platform/SignalBlock.h"
#include "server/shell/ServerLog.h"

namespace {
constexpr std::chrono::milliseconds kStopCheckPeriod(50);
}

int QueueThread::ThreadMain(QueueThread* thread) {
  // Start is never reached without a thread object, and the thread gets 1 instead of 0.
  if (thread == nullptr) return 1;
  thread->Start();
  return 0;
}

bool QueueThread::Launch() {
  // A worker that has ended but was never joined still blocks a second Launch.
  if (worker_.joinable()) return false;  // one worker per queue
  try {
    // Stop and hangup signals belong to the message loop's thread.
    auto signals = platform::SignalBlock::LoopSignals();
    worker_ = std::thread(&QueueThread::ThreadMain, this);
  } catch (const std::system_error& error) {
    LogMessage(0, "QueueThread::Launch() - the worker thread could not be started. %s", error.what());
    return false;
  }
  return true;
}

void QueueThread::Add(const std::string& path, std::int32_t documentId, bool stop) {
  queue_.Add(QueueEntry(path, documentId, stop));
}

bool QueueThread::Persist(const std::string& path, std::int32_t documentId) {
  return queue_.Persist(QueueEntry(path, documentId, false));
}

void QueueThread::Append(const std::string& path, std::int32_t documentId) {
  queue_.Append(QueueEntry(path, documentId, false));
}

void QueueThread::Forget(const std::string& path, std::int32_t documentId) {
  queue_.Forget(QueueEntry(path, documentId, false));
}

void QueueThread::Shutdown() {
  if (!worker_.joinable()) return;
  // The stop goes behind everything queued, so the worker finishes those entries first.
  Add(std::string(), 0, true);
  while (!IsStopped()) std::this_thread::sleep_for(kStopCheckPeriod);
  worker_.join();
}

void QueueThread::SetStopped(bool stopped) {
  std::lock_guard<std::mutex> guard(lock_);
  stopped_.store(stopped);
}
