/*
 * Carries two kinds of unfinished work between calls: raw bytes without a line feed in `pending_`,
 * and the fields of a half-built event. `sse_feed` cuts out lines and gives them to `sse_line`,
 * where a blank line makes `sse_dispatch` emit the event; `sse_finish` flushes both leftovers
 * after the last chunk. Once `failed_` is set, both answer `decode` without reading further.
 */
#include "ai/stream/sse_decoder.hpp"

#include "aicore/provider_http.hpp"
#include "core/utf8.hpp"

namespace zorvik::ai {

namespace {

aicore::AiErrorKind decode_kind() {
  return aicore::AiErrorKind::of(aicore::AiErrorKind::Type::decode);
}

}  // namespace

bool SseDecoder::sse_line(std::string_view line, std::vector<SseEvent>& out) {
  if (line.empty()) {
    sse_dispatch(out);
    return true;
  }
  if (line.front() == ':') {
    return true;  // a comment (servers send them to keep the connection alive)
  }
  std::string_view field = line;
  std::string_view value;
  if (const auto colon = line.find(':'); colon != std::string_view::npos) {
    field = line.substr(0, colon);
    value = line.substr(colon + 1);
    // Drops one space only: "data:  x" yields " x".
    if (value.starts_with(' ')) {
      value.remove_prefix(1);
    }
  }
  if (field == "data") {
    // The extra 1 stands for the joining line feed and makes empty `data` lines count too. With a
    // cap of 10, "hello" and "abc" use 6 + 4 and fit; one more empty line fails.
    data_bytes_ += value.size() + 1;
    if (data_bytes_ > max_event_bytes_) {
      return false;
    }
    data_lines_.emplace_back(value);
  } else if (field == "event") {
    event_name_ = std::string(value);
  }
  return true;
}

void SseDecoder::sse_dispatch(std::vector<SseEvent>& out) {
  // Forgetting the name here stops an event without data from naming the next one.
  if (data_lines_.empty()) {
    event_name_.reset();
    return;
  }
  SseEvent event;
  event.name = std::move(event_name_);
  for (std::size_t i = 0; i < data_lines_.size(); ++i) {
    if (i > 0) {
      event.data += '\n';
    }
    event.data += data_lines_[i];
  }
  out.push_back(std::move(event));
  data_lines_.clear();
  data_bytes_ = 0;
  // A moved-from optional still holds a value, so without this the next unnamed event would carry
  // a name.
  event_name_.reset();
}

aicore::AiKindResult<std::vector<SseEvent>> sse_feed(SseDecoder& decoder, std::string_view chunk) {
  if (decoder.failed_) {
    return std::unexpected(decode_kind());
  }
  decoder.pending_.append(chunk);
  std::vector<SseEvent> events;
  std::size_t line_start = 0;
  // Skips bytes searched earlier. After "data: a", feeding "b\n" searches from 7, finds the feed
  // at 8 and still cuts the line from 0.
  std::size_t search_from = decoder.scanned_;
  for (;;) {
    const auto feed = decoder.pending_.find('\n', search_from);
    if (feed == std::string::npos) {
      break;
    }
    std::size_t line_end = feed;
    if (line_end > line_start && decoder.pending_[line_end - 1] == '\r') {
      --line_end;
    }
    // Decoded only once the line is whole, so a character split between chunks isn't replaced as
    // broken.
    const std::string line = core::utf8_lossy(
        std::string_view(decoder.pending_).substr(line_start, line_end - line_start));
    if (!decoder.sse_line(line, events)) {
      decoder.failed_ = true;
      return std::unexpected(decode_kind());
    }
    line_start = feed + 1;
    search_from = line_start;
  }
  // Erased once after the loop, because the offsets inside it index the unshifted buffer.
  decoder.pending_.erase(0, line_start);
  decoder.scanned_ = decoder.pending_.size();
  if (decoder.pending_.size() > decoder.max_line_bytes_) {
    decoder.failed_ = true;
    return std::unexpected(decode_kind());
  }
  return events;
}

aicore::AiKindResult<std::vector<SseEvent>> sse_finish(SseDecoder& decoder) {
  if (decoder.failed_) {
    return std::unexpected(decode_kind());
  }
  std::vector<SseEvent> events;
  if (!decoder.pending_.empty()) {
    std::string_view rest = decoder.pending_;
    while (rest.ends_with('\r')) {
      rest.remove_suffix(1);
    }
    const std::string line = core::utf8_lossy(rest);
    // `rest` views `pending_`, so this must follow the decoding.
    decoder.pending_.clear();
    decoder.scanned_ = 0;
    if (!decoder.sse_line(line, events)) {
      decoder.failed_ = true;
      return std::unexpected(decode_kind());
    }
  }
  decoder.sse_dispatch(events);
  return events;
}

aicore::AiKindResult<void> sse_read_body(aicore::ReplyBody& body, const SseEventHandler& on_event,
                                         SseDecoder decoder) {
  for (;;) {
    auto chunk = body.next_chunk();
    if (!chunk) {
      return std::unexpected(std::move(chunk.error()));
    }
    // An empty chunk marks the end of the body; events flushed by `sse_finish` still reach the
    // handler before the return below.
    auto events = *chunk ? sse_feed(decoder, **chunk) : sse_finish(decoder);
    if (!events) {
      return std::unexpected(std::move(events.error()));
    }
    for (const auto& event : *events) {
      if (auto handled = on_event(event); !handled) {
        return handled;
      }
    }
    if (!*chunk) {
      return {};
    }
  }
}

}  // namespace zorvik::ai
