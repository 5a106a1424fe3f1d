// The events a streamed model call or agent turn sends over its per-call channel: one `mode`
// event before the model is called, then one `delta` event per piece of visible text, in order.
// The end of the call, its result and its failure are the command's own reply.
#pragma once

#include "core/channel.hpp"
#include "core/record.hpp"

#include <string>
#include <variant>

namespace zorvik::ai {

struct ModeEvent {
  bool streaming =
      true;  // false only when the answer arrives whole (a local agent that cannot stream)
  // {"type":"mode","streaming":…}
  static const core::record::Table& fields();
};
struct DeltaEvent {
  std::string text;
  // {"type":"delta","text":…}
  static const core::record::Table& fields();
};
using StreamEvent = std::variant<ModeEvent, DeltaEvent>;

// The event's record as compact JSON text, `type` first.
std::string stream_event_json(const StreamEvent& event);

// Sends the event on the channel; a null channel, or a front end that went away, is ignored:
// the call runs to its end either way.
void send_stream_event(core::Channel* channel, const StreamEvent& event);

}  // namespace zorvik::ai
