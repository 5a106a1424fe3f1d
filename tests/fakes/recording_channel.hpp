// A streamed call's channel that keeps every message it is sent, for tests that check what a
// call streamed to the front end.
#pragma once

#include "core/channel.hpp"

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace zorvik::fakes {

class RecordingChannel final : public core::Channel {
 public:
  void send(std::string message_json) override {
    {
      const std::lock_guard lock(mutex_);
      messages_.push_back(std::move(message_json));
    }
    changed_.notify_all();
  }
  std::vector<std::string> messages() const {
    const std::lock_guard lock(mutex_);
    return messages_;
  }
  // Blocks until at least `count` messages arrived.
  void wait_for(std::size_t count) const {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return messages_.size() >= count; });
  }

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<std::string> messages_;
};

}  // namespace zorvik::fakes
