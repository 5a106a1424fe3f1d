// Server-sent-event framing: cuts a streamed reply body, whose byte chunks may split lines and
// characters anywhere, into complete events of an optional name and a data text. It knows
// nothing of JSON or of any provider; callers read each event's data themselves.
// `sse_read_body` runs the decoder over an opened reply's body.
#pragma once

#include "aicore/ai_error.hpp"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik::aicore {
class ReplyBody;
}  // namespace zorvik::aicore

namespace zorvik::ai {

struct SseEvent {
  std::optional<std::string> name{};  // the `event` field, when the event had one
  std::string data{};                 // the `data` lines joined with a line feed

  bool operator==(const SseEvent&) const = default;
};

// A line, or the data of one event, longer than this fails the stream with `decode`: a peer that
// never ends a line must not make the decoder hold an unbounded buffer.
inline constexpr std::size_t kDefaultMaxSseLineBytes = 16 * 1024 * 1024;
inline constexpr std::size_t kDefaultMaxSseEventBytes = 16 * 1024 * 1024;

class SseDecoder {
 public:
  explicit SseDecoder(std::size_t max_line_bytes = kDefaultMaxSseLineBytes,
                      std::size_t max_event_bytes = kDefaultMaxSseEventBytes)
      : max_line_bytes_(max_line_bytes), max_event_bytes_(max_event_bytes) {}

 private:
  friend aicore::AiKindResult<std::vector<SseEvent>> sse_feed(SseDecoder& decoder,
                                                              std::string_view chunk);
  friend aicore::AiKindResult<std::vector<SseEvent>> sse_finish(SseDecoder& decoder);

  // Handles one decoded line; false when the event being assembled grew past its cap.
  bool sse_line(std::string_view line, std::vector<SseEvent>& out);
  void sse_dispatch(std::vector<SseEvent>& out);

  std::size_t max_line_bytes_;
  std::size_t max_event_bytes_;
  std::string pending_{};    // bytes after the last complete line
  std::size_t scanned_ = 0;  // bytes of `pending_` already known to hold no line feed
  std::vector<std::string> data_lines_{};
  std::size_t data_bytes_ = 0;
  std::optional<std::string> event_name_{};
  bool failed_ = false;  // a cap was exceeded; the stream is unusable from here on
};

// Appends `chunk` and answers the events completed by it, in order. Bytes after the last line
// feed stay pending, so a line or a multi-byte character split across chunks decodes whole.
// Fails with `decode` once a pending line or an event's data passes its cap.
aicore::AiKindResult<std::vector<SseEvent>> sse_feed(SseDecoder& decoder, std::string_view chunk);

// At the end of the body: the unfinished last line (trailing carriage returns dropped) is handled
// and an event whose closing blank line never came is still emitted.
aicore::AiKindResult<std::vector<SseEvent>> sse_finish(SseDecoder& decoder);

// Takes one event of a body being read; a failure ends the read with it.
using SseEventHandler = std::function<aicore::AiKindResult<void>(const SseEvent& event)>;

// Reads `body` to its end through `decoder`, handing each event to `on_event` in order (each read
// watches the cancel flag the body was opened with). The first failure ends the read: a read's
// kind (`cancelled`, a broken transfer), the decoder's `decode`, or the handler's own.
aicore::AiKindResult<void> sse_read_body(aicore::ReplyBody& body, const SseEventHandler& on_event,
                                         SseDecoder decoder = SseDecoder());

}  // namespace zorvik::ai
