#include "ai/stream_event.hpp"

#include <nlohmann/json.hpp>

namespace zorvik::ai {

std::string stream_event_json(const StreamEvent& event) {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  if (const auto* mode = std::get_if<ModeEvent>(&event)) {
    out["type"] = "mode";
    out["streaming"] = mode->streaming;
  } else {
    out["type"] = "delta";
    out["text"] = std::get<DeltaEvent>(event).text;
  }
  // Provider texts are valid UTF-8 after decoding; a stray byte is replaced, never thrown on.
  return out.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void send_stream_event(core::Channel* channel, const StreamEvent& event) {
  if (channel != nullptr) {
    channel->send(stream_event_json(event));
  }
}

}  // namespace zorvik::ai
