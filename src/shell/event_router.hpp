// The page's event subscriptions (`plugin:event|listen` / `unlisten`) and who receives an event.
// Main thread only; the shell turns each delivery into one callback call in the page.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik::shell {

// Whom a subscription listens to: every event, or only events sent to one window or web view.
struct EventTarget {
  enum class Kind { any = 1, any_label };
  Kind kind = Kind::any;
  std::string label;  // for any_label
};

// Event names: letters, digits, "-", "/", ":" and "_", at least one.
bool is_valid_event_name(std::string_view name);

class EventRouter {
 public:
  struct Delivery {
    std::uint64_t handler = 0;  // the page's callback number
    std::string payload_json;   // {"event":<name>,"id":<event id>,"payload":<payload>}
  };

  // Answers the new subscription's event id (1, 2, ...).
  std::uint64_t listen(std::string event, EventTarget target, std::uint64_t handler);
  // Ends a subscription; unknown ids are ignored.
  void unlisten(std::string_view event, std::uint64_t event_id);

  // The deliveries of one event, in subscription order. `to_label` empty: sent to everyone, so
  // every subscriber of the name receives it; otherwise subscribers of `Any` and those of that
  // label. `payload_json` must be one JSON value.
  std::vector<Delivery> deliveries(std::string_view event, std::optional<std::string_view> to_label,
                                   std::string_view payload_json) const;

  std::size_t size() const { return listeners_.size(); }

 private:
  struct Listener {
    std::string event;
    EventTarget target;
    std::uint64_t handler = 0;
    std::uint64_t id = 0;
  };
  std::vector<Listener> listeners_;
  std::uint64_t next_id_ = 1;
};

}  // namespace zorvik::shell
