// An in-memory DevTools socket: the test plays the browser, reading what the connection sent and
// answering with replies and events of its choosing, in any order.
#pragma once

#include "web/cdp.hpp"

#include <nlohmann/json.hpp>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace zorvik::web::testing {

struct FakeSocketState {
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<std::string> sent;  // guarded by mutex
  CdpSocket::Handlers handlers;  // guarded by mutex
  bool close_asked = false;      // guarded by mutex
  bool ended = false;            // guarded by mutex

  // The next text the connection sent, parsed; waits for it (a hang guard of 10 s).
  nlohmann::json next_sent() {
    std::unique_lock lock(mutex);
    if (!changed.wait_for(lock, std::chrono::seconds(10), [&] { return !sent.empty(); })) {
      return nullptr;
    }
    auto text = std::move(sent.front());
    sent.pop_front();
    return nlohmann::json::parse(text);
  }

  // The browser sends a message.
  void deliver(const std::string& text) {
    std::function<void(std::string)> message;
    {
      std::lock_guard lock(mutex);
      message = handlers.message;
    }
    if (message) {
      message(text);
    }
  }
  void deliver_json(const nlohmann::json& value) { deliver(value.dump()); }

  // The socket finishes (the browser went away).
  void end() {
    std::function<void()> finish;
    {
      std::lock_guard lock(mutex);
      if (ended) {
        return;
      }
      ended = true;
      finish = std::move(handlers.end);
      handlers = {};
    }
    if (finish) {
      finish();
    }
  }
};

class FakeCdpSocket final : public CdpSocket {
 public:
  explicit FakeCdpSocket(std::shared_ptr<FakeSocketState> state) : state_(std::move(state)) {}
  void start(Handlers handlers) override {
    std::lock_guard lock(state_->mutex);
    state_->handlers = std::move(handlers);
  }
  void send(std::string text) override {
    std::lock_guard lock(state_->mutex);
    state_->sent.push_back(std::move(text));
    state_->changed.notify_all();
  }
  void close() override {
    std::lock_guard lock(state_->mutex);
    state_->close_asked = true;
    state_->changed.notify_all();
  }

 private:
  std::shared_ptr<FakeSocketState> state_;
};

}  // namespace zorvik::web::testing
