// The process-wide queue that bounds how many proxies are encoded at once: a counting semaphore
// whose waiters are served in the order they came, and which a waiter leaves when its job is
// cancelled. It also gives each source folder one turn at a time, so that a request queued
// behind another for the same source waits for its result instead of encoding the same proxy
// beside it when two permits come free together.
#pragma once

#include "core/cancel.hpp"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <set>

namespace zorvik::media {

class ProxyQueue {
 public:
  explicit ProxyQueue(std::size_t permits);
  ProxyQueue(const ProxyQueue&) = delete;
  ProxyQueue& operator=(const ProxyQueue&) = delete;

  // A held place; destroying it hands the place to the next waiter.
  class Permit {
   public:
    explicit Permit(ProxyQueue* queue) : queue_(queue) {}
    Permit(Permit&& other) noexcept : queue_(other.queue_) { other.queue_ = nullptr; }
    Permit& operator=(Permit&&) = delete;
    Permit(const Permit&) = delete;
    Permit& operator=(const Permit&) = delete;
    ~Permit();

   private:
    ProxyQueue* queue_;
  };

  // Waits for a place; nothing when `cancel` is set first (the queue is then as before).
  std::optional<Permit> acquire(const core::CancelFlag& cancel);

  // The turn of one source folder; destroying it lets the next request for that folder go on.
  class SourceTurn {
   public:
    SourceTurn(ProxyQueue* queue, std::filesystem::path folder)
        : queue_(queue), folder_(std::move(folder)) {}
    SourceTurn(SourceTurn&& other) noexcept
        : queue_(other.queue_), folder_(std::move(other.folder_)) {
      other.queue_ = nullptr;
    }
    SourceTurn& operator=(SourceTurn&&) = delete;
    SourceTurn(const SourceTurn&) = delete;
    SourceTurn& operator=(const SourceTurn&) = delete;
    ~SourceTurn();

   private:
    ProxyQueue* queue_;
    std::filesystem::path folder_;
  };

  // Waits until no other request holds `folder`'s turn; nothing when `cancel` is set first.
  std::optional<SourceTurn> enter_source(const std::filesystem::path& folder,
                                         const core::CancelFlag& cancel);

  std::size_t available() const;
  // Callers waiting for a place or for a source's turn.
  std::size_t waiting() const;
  // Blocks until at least `count` callers wait or `timeout` passes; answers whether they do.
  // For tests that line requests up behind a held permit.
  bool wait_for_waiters(std::size_t count, std::chrono::milliseconds timeout) const;

 private:
  void release();
  void leave_source(const std::filesystem::path& folder);

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::size_t available_;
  std::deque<std::uint64_t> waiters_;
  std::uint64_t next_ticket_ = 0;
  std::set<std::filesystem::path> busy_sources_;
  std::size_t source_waiters_ = 0;
};

// 2 places with 8 or more logical processors, else 1 (also when the count is unknown, 0).
std::size_t proxy_queue_permits(unsigned logical_processors);

// The one queue of the process, made on first use.
ProxyQueue& proxy_queue();

}  // namespace zorvik::media
