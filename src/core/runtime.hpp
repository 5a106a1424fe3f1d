// The shared runtime: an io_context run by one worker thread per core (servers, timers,
// background tasks) and a blocking pool for long command bodies and file, process and CPU work.
// Created by its first user, it lives until the process ends.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>

namespace boost::asio {
class io_context;
}

namespace zorvik::core {

class Runtime {
 public:
  static constexpr std::size_t kMaxBlockingThreads = 512;

  static Runtime& instance();

  boost::asio::io_context& io();

  // Queues `work` on the blocking pool. The pool grows one thread at a time while all its
  // threads are busy, up to kMaxBlockingThreads; past that, work waits for a free thread.
  // Idle threads leave after a while.
  void spawn_blocking(std::function<void()> work);

  // Runs `work` on a worker thread of the io_context.
  void post(std::function<void()> work);

  std::size_t blocking_thread_count() const;

  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

 private:
  Runtime();
  struct Impl;
  Impl* impl_;  // never destroyed: threads may still run while static destructors do
};

}  // namespace zorvik::core
