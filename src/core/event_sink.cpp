/*
 * Hands out one shared sink, built on first use, whose emit discards both event and payload.
 */
#include "core/event_sink.hpp"

namespace zorvik::core {
namespace {

class NullEventSink final : public EventSink {
 public:
  void emit(std::string_view, std::string) override {}
};

}  // namespace

std::shared_ptr<EventSink> null_event_sink() {
  static const auto sink = std::make_shared<NullEventSink>();
  return sink;
}

}  // namespace zorvik::core
