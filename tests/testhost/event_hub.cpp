/*
 * Fans out JSON lines to listeners, each with its own queue. Named events and channel messages
 * both end in publish, which copies the line into every queue under the hub's mutex and wakes the
 * waiting readers. A reader registers with listen, calls next repeatedly and leaves with unlisten;
 * close ends the waiting for all of them.
 */
#include "testhost/event_hub.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>

namespace zorvik::testhost {
namespace {

class HubChannel final : public core::Channel {
 public:
  HubChannel(std::shared_ptr<EventHub> hub, std::uint64_t id) : hub_(std::move(hub)), id_(id) {}

  // Needs no lock, since the last reference is gone. With no message sent, 0 - 1 gives the end
  // index -1.
  ~HubChannel() override {
    hub_->publish(fmt::format(R"({{"channel":{},"end":{}}})", id_, next_index_ - 1));
  }

  void send(std::string message_json) override {
    // One lock across numbering and publishing keeps the stream in index order.
    std::lock_guard lock(mutex_);
    // The message is pasted in as it is, so it must already be valid JSON.
    hub_->publish(
        fmt::format(R"({{"channel":{},"index":{},"message":{}}})", id_, next_index_, message_json));
    ++next_index_;
  }

 private:
  std::shared_ptr<EventHub> hub_;
  std::uint64_t id_;
  std::mutex mutex_;
  std::int64_t next_index_ = 0;  // guarded by mutex_
};

}  // namespace

void EventHub::emit(std::string_view event, std::string payload_json) {
  publish(fmt::format(
      R"({{"event":{},"payload":{}}})",
      nlohmann::json(event).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
      payload_json.empty() ? "null" : payload_json));
}

std::shared_ptr<core::Channel> EventHub::open_channel(std::uint64_t id) {
  // Requires the hub to be owned by a shared_ptr, and the channel then keeps it alive.
  return std::make_shared<HubChannel>(shared_from_this(), id);
}

std::shared_ptr<EventHub::Listener> EventHub::listen() {
  auto listener = std::make_shared<Listener>();
  std::lock_guard lock(mutex_);
  if (!closed_) {
    listeners_.push_back(listener);
  }
  return listener;
}

void EventHub::unlisten(const std::shared_ptr<Listener>& listener) {
  std::lock_guard lock(mutex_);
  std::erase(listeners_, listener);
}

EventHub::Next EventHub::next(Listener& listener, std::string& line,
                              std::chrono::milliseconds wait) {
  std::unique_lock lock(mutex_);
  changed_.wait_for(lock, wait, [&] { return closed_ || !listener.lines.empty(); });
  // Closing wins over lines still queued, so those are not delivered.
  if (closed_) {
    return Next::closed;
  }
  if (listener.lines.empty()) {
    return Next::idle;
  }
  line = std::move(listener.lines.front());
  listener.lines.pop_front();
  return Next::line;
}

void EventHub::close() {
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
    listeners_.clear();
  }
  changed_.notify_all();
}

void EventHub::publish(std::string line) {
  {
    std::lock_guard lock(mutex_);
    for (const auto& listener : listeners_) {
      listener->lines.push_back(line);
    }
  }
  changed_.notify_all();
}

std::string sse_frame(std::string_view line) {
  std::string frame = "data: ";
  for (const char c : line) {
    if (c == '\n') {
      frame += "\ndata: ";
    } else if (c != '\r') {
      frame += c;
    }
  }
  frame += "\n\n";
  return frame;
}

}  // namespace zorvik::testhost
