// Named events to the front end, which a feature may send without knowing the shell. Payloads
// travel as JSON texts so that this header stays light.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace zorvik::core {

// Sends named events to every window of the front end (or to the test host's event stream).
// Implementations are callable from any thread and ignore delivery failures.
class EventSink {
 public:
  virtual ~EventSink() = default;
  virtual void emit(std::string_view event, std::string payload_json) = 0;
};

// A sink that drops everything: for work started without a front end (tests, start-up tasks).
std::shared_ptr<EventSink> null_event_sink();

// The named events besides "media://progress" (kMediaProgressEvent in core/jobs.hpp).
inline constexpr std::string_view kStorageMoveProgressEvent = "storage-move-progress";
inline constexpr std::string_view kMcpCallEvent = "mcp://call";

}  // namespace zorvik::core
