/*
 * Serializes one stream event to JSON and passes it to a channel. Each event type's table puts a
 * computed `type` first, so the receiver can tell the variant's alternatives apart though no
 * struct stores a tag.
 */
#include "ai/stream_event.hpp"

#include <nlohmann/json.hpp>

#include <string_view>

namespace zorvik::ai {
namespace {

namespace record = core::record;

std::string_view mode_type(const ModeEvent&) {
  return "mode";
}

std::string_view delta_type(const DeltaEvent&) {
  return "delta";
}

}  // namespace

const core::record::Table& ModeEvent::fields() {
  static constexpr record::Field kFields[] = {
      record::computed<&mode_type>("type"),
      record::written<&ModeEvent::streaming>("streaming"),
  };
  static constexpr record::Table kTable{"ModeEvent", kFields};
  return kTable;
}

const core::record::Table& DeltaEvent::fields() {
  static constexpr record::Field kFields[] = {
      record::computed<&delta_type>("type"),
      record::written<&DeltaEvent::text>("text"),
  };
  static constexpr record::Table kTable{"DeltaEvent", kFields};
  return kTable;
}

// The visitor is compiled for each alternative, so a type added to `StreamEvent` must also be one
// `record::write` accepts.
std::string stream_event_json(const StreamEvent& event) {
  return std::visit(
      [](const auto& value) {
        // Provider texts are valid UTF-8 after decoding; a stray byte is replaced, never thrown
        // on.
        return record::write(value).dump(-1, ' ', false,
                                         record::OrderedJson::error_handler_t::replace);
      },
      event);
}

void send_stream_event(core::Channel* channel, const StreamEvent& event) {
  // Checked before serializing, so a call without a channel does no JSON work.
  if (channel != nullptr) {
    channel->send(stream_event_json(event));
  }
}

}  // namespace zorvik::ai
