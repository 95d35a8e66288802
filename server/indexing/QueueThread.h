// A worker thread with a queue: the owner adds entries on the main thread,
// the worker loop (in the derived class) takes them. The worker ends when
// it meets a stop entry, so everything queued before it is processed first.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "server/indexing/ThreadQueue.h"

class QueueThread {
 public:
  QueueThread() = default;
  QueueThread(const QueueThread&) = delete;
  QueueThread& operator=(const QueueThread&) = delete;
  // The derived class stops the worker (Shutdown) before its part is gone.
  virtual ~QueueThread() = default;

  // Starts the worker thread; false when one runs already or when it could
  // not be started (logged).
  bool Launch();
  // Queues a document, or with stop a stop entry (id -1, no entry file).
  void Add(const std::string& path, std::int32_t documentId, bool stop);
  // Add in two steps for intake (see ThreadQueue::Persist), and the undo
  // of the first step.
  bool Persist(const std::string& path, std::int32_t documentId);
  void Append(const std::string& path, std::int32_t documentId);
  void Forget(const std::string& path, std::int32_t documentId);
  // Queues a stop entry and waits until the worker has taken it and ended.
  // Does nothing when no worker runs.
  void Shutdown();

  void SetStopped(bool stopped);
  // Read without the lock by the worker loop and by Shutdown.
  bool IsStopped() const { return stopped_.load(); }

 protected:
  // The worker loop; returns when a stop entry is met.
  virtual void Start() = 0;
  ThreadQueue& Queue() { return queue_; }

 private:
  static int ThreadMain(QueueThread* thread);

  ThreadQueue queue_;
  std::mutex lock_;  // guards the one write of the stopped flag
  std::atomic<bool> stopped_{false};
  std::thread worker_;
};
