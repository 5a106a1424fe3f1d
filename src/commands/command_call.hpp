// One front-end call as a transport (the desktop shell or the test host) hands it to
// `dispatch_command`: the name, the payload, the request headers, the one-shot reply handle, the
// event sink and the opener of the call's streaming channels.
#pragma once

#include "core/channel.hpp"
#include "core/event_sink.hpp"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zorvik::commands {

// Header names compare without regard to ASCII letter case, as HTTP header names do.
struct HeaderNameLess {
  using is_transparent = void;
  bool operator()(std::string_view left, std::string_view right) const;
};
using Headers = std::map<std::string, std::string, HeaderNameLess>;

// The bytes of a raw-body call, as sent.
struct RawBody {
  std::string bytes;
};

// A JSON object of named arguments, or a raw body of bytes.
using Payload = std::variant<nlohmann::json, RawBody>;

// `resolved_bytes`: the answer is the result's raw bytes, not JSON text; a transport hands them
// over as they are (`application/octet-stream`), and the page receives an ArrayBuffer.
enum class ReplyOutcome { resolved = 1, rejected, resolved_bytes };

// Answers one call exactly once with a JSON text (the result, or the rejection value), or with
// the result's raw bytes (`resolved_bytes`). The sink runs on the answering thread, which may be
// any thread; the transport moves the answer where it belongs. A second answer is a programming
// error and stops the process.
class ReplyHandle {
 public:
  using Sink = std::function<void(ReplyOutcome outcome, std::string json)>;

  ReplyHandle() = default;  // answers nowhere
  explicit ReplyHandle(Sink sink);
  ReplyHandle(ReplyHandle&& other) noexcept;
  ReplyHandle& operator=(ReplyHandle&& other) noexcept;
  ReplyHandle(const ReplyHandle&) = delete;
  ReplyHandle& operator=(const ReplyHandle&) = delete;
  ~ReplyHandle() = default;

  void resolve(std::string value_json);
  void reject(std::string error_json);
  void resolve_bytes(std::string bytes);
  bool answered() const { return answered_; }

 private:
  void answer(ReplyOutcome outcome, std::string json);
  Sink sink_;
  bool answered_ = false;
};

// Opens the call's channel with the number the front end chose ("__CHANNEL__:<n>"). The end
// marker goes out when the last reference to the returned channel is dropped. Null when the
// transport cannot carry channels.
using ChannelOpener = std::function<std::shared_ptr<core::Channel>(std::uint64_t channel_id)>;

struct CommandCall {
  std::string name;
  Payload payload = nlohmann::json::object();
  // Keys that the arguments' text gave twice inside an argument whose records refuse that: the
  // first such key of each argument, as a JSON pointer. The payload keeps the later values; the
  // dispatch refuses those arguments before the handler runs.
  std::vector<std::string> repeated_keys;
  // The size of the request body the payload was read from: a large one has its memory given
  // back once the call is done.
  std::size_t body_bytes = 0;
  Headers headers;
  ReplyHandle reply;
  std::shared_ptr<core::EventSink> events = core::null_event_sink();
  ChannelOpener open_channel;
};

// Fills the call's payload from a transport's request body: the bytes as sent for a raw-body
// call, else the JSON arguments, which must be an object (an empty body is no arguments). A body
// longer than the command's `max_body_bytes` is refused on its length, unparsed. The error is
// the call's rejection as a JSON text, the same from every transport.
std::expected<void, std::string> set_payload(CommandCall& call, std::string body, bool raw);

// The refusal of a body longer than its command takes (`CommandSpec::max_body_bytes`):
// "the arguments are too large: {size} bytes, command `{name}` takes at most {limit}".
std::string body_too_large_text(std::string_view name, std::size_t size, std::size_t limit);

// "Command {} not found" with the name as sent: the transport's answer when dispatch declines.
std::string command_not_found_text(std::string_view name);

// The same as the JSON string the transport rejects with.
std::string command_not_found_json(std::string_view name);

}  // namespace zorvik::commands
