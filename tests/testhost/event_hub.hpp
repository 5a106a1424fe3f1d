// The test host's event stream: named events and channel messages fanned out to every listener
// as one JSON line each. Events published while nobody listens are dropped.
#pragma once

#include "core/channel.hpp"
#include "core/event_sink.hpp"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik::testhost {

class EventHub final : public core::EventSink, public std::enable_shared_from_this<EventHub> {
 public:
  struct Listener {
    std::deque<std::string> lines;  // guarded by the hub's mutex
  };
  enum class Next { line = 1, idle, closed };

  // {"event":<name>,"payload":<payload>}
  void emit(std::string_view event, std::string payload_json) override;

  // Channel `id` of one call: each message goes out as
  // {"channel":<id>,"index":<i>,"message":<m>} (i counts from 0), and when the last reference
  // drops, {"channel":<id>,"end":<last index>}, -1 when no message was sent.
  std::shared_ptr<core::Channel> open_channel(std::uint64_t id);

  std::shared_ptr<Listener> listen();
  void unlisten(const std::shared_ptr<Listener>& listener);

  // Waits up to `wait` for the listener's next line.
  Next next(Listener& listener, std::string& line, std::chrono::milliseconds wait);

  // Ends every stream; later listeners end at once.
  void close();

  void publish(std::string line);

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool closed_ = false;
  std::vector<std::shared_ptr<Listener>> listeners_;
};

// The server-sent-event form of one line: "data: <line>\n\n" (a line break inside becomes a new
// data line, as the format requires).
std::string sse_frame(std::string_view line);

}  // namespace zorvik::testhost
