// The test host's stand-in for the app's main thread: one thread that runs posted work in
// order, one item at a time, as the event loop runs quick commands.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace zorvik::testhost {

class MainThread {
 public:
  MainThread();
  ~MainThread();  // finishes queued work, then joins
  MainThread(const MainThread&) = delete;
  MainThread& operator=(const MainThread&) = delete;

  // Runs `work` on the main thread and waits for it to finish.
  void run(const std::function<void()>& work);

 private:
  void loop();
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> queue_;  // guarded by mutex_
  bool stopping_ = false;                    // guarded by mutex_
  std::thread thread_;
};

}  // namespace zorvik::testhost
