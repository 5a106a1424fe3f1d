/*
 * Keeps subscriptions in one list and builds a ready JSON message for each one an event reaches.
 * Names are compared exactly and are not checked on listen, so is_valid_event_name is for the
 * caller to apply.
 */
#include "shell/event_router.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace zorvik::shell {

bool is_valid_event_name(std::string_view name) {
  return !name.empty() && std::ranges::all_of(name, [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '/' || c == ':' || c == '_';
  });
}

std::uint64_t EventRouter::listen(std::string event, EventTarget target, std::uint64_t handler) {
  // Ids only grow and are not reused after unlisten, so an old id cannot end a newer subscription.
  const std::uint64_t id = next_id_++;
  listeners_.push_back(Listener{std::move(event), std::move(target), handler, id});
  return id;
}

void EventRouter::unlisten(std::string_view event, std::uint64_t event_id) {
  // Both id and name must match; the right id under another name removes nothing.
  std::erase_if(listeners_, [&](const Listener& listener) {
    return listener.id == event_id && listener.event == event;
  });
}

std::vector<EventRouter::Delivery> EventRouter::deliveries(std::string_view event,
                                                           std::optional<std::string_view> to_label,
                                                           std::string_view payload_json) const {
  std::vector<Delivery> out;
  const std::string name =
      nlohmann::json(event).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  for (const auto& listener : listeners_) {
    if (listener.event != event) {
      continue;
    }
    // With subscribers for any, "main" and "side", an event sent to "main" reaches the first two,
    // and one without a label reaches all three.
    const bool reaches = !to_label || listener.target.kind == EventTarget::Kind::any ||
                         listener.target.label == *to_label;
    if (!reaches) {
      continue;
    }
    std::string payload = R"({"event":)";
    payload += name;
    payload += R"(,"id":)";
    payload += std::to_string(listener.id);
    payload += R"(,"payload":)";
    // The payload is inserted as it stands; an empty one becomes null to keep the message valid
    // JSON.
    payload += payload_json.empty() ? std::string_view("null") : payload_json;
    payload += '}';
    out.push_back(Delivery{listener.handler, std::move(payload)});
  }
  return out;
}

}  // namespace zorvik::shell
