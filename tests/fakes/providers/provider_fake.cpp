/*
 * Holds the reply settings of a fake provider and turns them into HTTP responses. Tests store a
 * standing reply, a queue of scripted ones or a delay; a handler then calls answer(), which copies
 * the settings under the mutex and writes the response after letting go of it. A scripted reply
 * wins over the standing one, and the handler's fallback is used when neither exists.
 */
#include "fakes/providers/provider_fake.hpp"

#include <memory>

namespace zorvik::fakes {

std::string sse_frame(std::string_view event, const nlohmann::json& data,
                      std::string_view line_end) {
  std::string frame;
  if (!event.empty()) {
    frame.append("event: ").append(event).append(line_end);
  }
  // The second line end makes the blank line that closes the frame. The compact dump escapes line
  // breaks inside strings, so the data stays on one line.
  frame.append("data: ").append(data.dump()).append(line_end).append(line_end);
  return frame;
}

ProviderFake::ProviderFake(std::string host, std::string key)
    : key_(std::move(key)), server_({std::move(host)}) {}

void ProviderFake::stream(StreamScript script) {
  std::lock_guard lock(mutex_);
  stream_ = std::move(script);
  // Setting one kind of standing reply clears the other, so at most one is set and the latest call
  // wins.
  whole_.reset();
}

void ProviderFake::respond(int status, nlohmann::json body) {
  std::lock_guard lock(mutex_);
  whole_ = WholeReply{status, std::move(body)};
  stream_.reset();
}

void ProviderFake::script(std::vector<ScriptedReply> replies) {
  std::lock_guard lock(mutex_);
  // Replaces scripted replies that were not yet used; it does not add to them.
  scripted_.assign(std::make_move_iterator(replies.begin()),
                   std::make_move_iterator(replies.end()));
}

void ProviderFake::set_reply_delay(std::chrono::milliseconds delay) {
  std::lock_guard lock(mutex_);
  delay_ = delay;
}

std::vector<nlohmann::json> ProviderFake::json_bodies(std::string_view path_prefix) const {
  std::vector<nlohmann::json> bodies;
  for (const auto& request : server_.requests()) {
    if (request.path.starts_with(path_prefix)) {
      bodies.push_back(nlohmann::json::parse(request.body, nullptr, false));
      // The discarded marker is swapped for null, so each matching request keeps its place in the
      // result.
      if (bodies.back().is_discarded()) {
        bodies.back() = nullptr;
      }
    }
  }
  return bodies;
}

void ProviderFake::write_json(fakes::FakeResponse& response, int status,
                              const nlohmann::json& body) {
  response.status = status;
  response.set_content(body.dump(), "application/json");
}

void ProviderFake::answer(fakes::FakeResponse& response,
                          const std::function<WholeReply()>& fallback_whole,
                          const std::function<StreamScript()>& fallback_stream, bool wants_stream) {
  std::optional<StreamScript> stream;
  std::optional<WholeReply> whole;
  std::optional<ScriptedReply> scripted;
  std::chrono::milliseconds delay{0};
  {
    // The scripted reply is taken before the wait, so requests running side by side each get their
    // own.
    std::lock_guard lock(mutex_);
    stream = stream_;
    whole = whole_;
    delay = delay_;
    if (!scripted_.empty()) {
      scripted = std::move(scripted_.front());
      scripted_.pop_front();
    }
  }
  if (delay.count() > 0 && server_.hold(delay)) {
    return;  // shutting down
  }
  if (scripted) {
    response.status = scripted->status;
    for (const auto& [name, value] : scripted->headers) {
      response.set_header(name, value);
    }
    response.set_content(scripted->body, scripted->content_type);
    return;
  }
  if (!stream && !whole) {
    if (wants_stream) {
      stream = fallback_stream();
    } else {
      whole = fallback_whole();
    }
  }
  if (whole) {
    write_json(response, whole->status, whole->body);
    return;
  }
  write_stream(response, std::move(*stream));
}

void ProviderFake::write_stream(fakes::FakeResponse& response, StreamScript script) {
  // The server calls the provider repeatedly after this function has returned, and copies of the
  // callable must share one position, so the index lives on the heap.
  auto next = std::make_shared<std::size_t>(0);
  response.status = 200;
  response.set_header("Cache-Control", "no-cache");
  response.set_chunked_content_provider(
      "text/event-stream",
      [this, script = std::move(script), next](std::size_t, fakes::FakeDataSink& sink) {
        if (*next < script.pieces.size()) {
          const std::string& piece = script.pieces[(*next)++];
          return sink.write(piece.data(), piece.size());
        }
        if (script.hold_open) {
          server_.hold();
          return false;  // gives up without the closing chunk: the stream is cut
        }
        sink.done();
        return true;
      });
}

}  // namespace zorvik::fakes
