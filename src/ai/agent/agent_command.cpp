/*
 * Carries one agent turn from the saved settings to the finished reply. `run_turn` finds the
 * provider, key and model, loads the pictures, registers the stream, checks and builds the
 * request, then opens the exchange and hands its body to `read_turn`, which forwards visible text
 * while it collects the turn. Inner steps fail with a bare error kind, and `run_turn` adds the
 * provider's display name once it is known. `run_agent_turn` wraps it all, so that the heap is
 * trimmed only after the turn's own data is gone.
 */
#include "ai/agent/agent_command.hpp"

#include "ai/agent/agent_adapters.hpp"
#include "ai/model_choice.hpp"
#include "ai/stream/sse_decoder.hpp"
#include "ai/stream_event.hpp"
#include "ai/stream_registry.hpp"
#include "aicore/ai_error.hpp"
#include "aicore/ai_settings.hpp"
#include "aicore/ai_settings_file.hpp"
#include "aicore/provider_http.hpp"
#include "aicore/provider_key.hpp"
#include "core/app_error.hpp"
#include "core/heap_release.hpp"
#include "storage/data_dir.hpp"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace zorvik::ai {

namespace {

using Type = aicore::AiErrorKind::Type;

// Blank text alone does not count, but a message with blank text and a tool call, a tool result, a
// replayed turn or a picture passes.
bool carries_something(const AgentMessage& message) {
  return !core::is_blank(message.text) || !message.tool_results.empty() ||
         !message.tool_calls.empty() || message.raw.has_value() || !message.images.empty();
}

// Pictures, tool definitions and the `tool_calls` entries are left out of the sum, so loading
// pictures does not change the result.
std::size_t request_bytes(const AgentRequest& request) {
  std::size_t total = request.system.size();
  for (const auto& message : request.messages) {
    total += message.text.size();
    for (const auto& result : message.tool_results) {
      total += result.content.size();
    }
    if (message.raw) {
      // Measured as compact JSON. By default `dump` throws on invalid UTF-8; the replace handler
      // substitutes a replacement character, so counting cannot fail on such text.
      total += message.raw->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).size();
    }
  }
  return total;
}

// Loads the pictures the provider is sent: those of the user's messages (an assistant's turn
// goes back without them), held to the limits as one call. Answers the bytes loaded.
aicore::AiKindResult<std::size_t> load_message_images(AgentRequest& request) {
  // These point into `request.messages`, so that vector must not grow or shrink before the loaded
  // pictures are stored.
  std::vector<AgentMessage*> senders;
  for (auto& message : request.messages) {
    if (!message.is_assistant() && !message.images.empty()) {
      senders.push_back(&message);
    }
  }
  // A turn without pictures ends here and does not depend on the projects folder being found.
  if (senders.empty()) {
    return 0;
  }
  auto root = storage::projects_root();
  if (!root) {
    return std::unexpected(aicore::AiErrorKind::internal(std::move(root.error())));
  }
  // Built in the order of `senders`, because entry i of the loaded result is handed back to sender
  // i below.
  std::vector<const std::vector<std::string>*> lists;
  lists.reserve(senders.size());
  for (const auto* message : senders) {
    lists.push_back(&message->images);
  }
  auto loaded = load_image_lists(lists, *root);
  if (!loaded) {
    return std::unexpected(std::move(loaded.error()));
  }
  std::size_t bytes = 0;
  for (std::size_t i = 0; i < senders.size(); ++i) {
    for (const auto& image : (*loaded)[i]) {
      // Counts the base64 text, which is what stays in memory, not the decoded picture: 3,000,000
      // picture bytes count as 4,000,000. It has to be read before the move below empties the
      // list.
      bytes += image.base64.size();
    }
    senders[i]->loaded_images = std::move((*loaded)[i]);
  }
  return bytes;
}

// Reads the streamed reply to its end, sending each piece of visible text as it is parsed.
aicore::AiKindResult<AgentReply> read_turn(aicore::ReplyBody& body, AgentProvider provider,
                                           core::Channel* channel,
                                           const AgentTurnOptions& options) {
  // Lives outside the callback because it gathers the whole turn across events.
  AgentStreamState state(provider, options.max_collected_bytes);
  auto read = sse_read_body(body, [&](const SseEvent& event) -> aicore::AiKindResult<void> {
    auto delta = agent_stream_event(state, event);
    // Three outcomes: an error goes back to the reader, an empty optional means the event had no
    // visible text to send, and a value is sent on the channel at once.
    if (!delta) {
      return std::unexpected(std::move(delta.error()));
    }
    if (*delta) {
      send_stream_event(channel, DeltaEvent{std::move(**delta)});
    }
    return {};
  });
  if (!read) {
    return std::unexpected(std::move(read.error()));
  }
  return agent_turn_outcome(std::move(state));
}

}  // namespace

// The order matters: the empty check protects `front()`, and the cheap counts come before the byte
// sum, which serializes each replayed turn. The limits themselves are allowed: 120 messages pass,
// 121 do not.
std::optional<aicore::AiErrorKind> validate_agent_request(const AgentRequest& request) {
  if (request.messages.empty()) {
    return aicore::invalid_request_kind(aicore::texts::kNoMessages);
  }
  if (request.messages.size() > kMaxAgentMessages) {
    return aicore::invalid_request_kind(aicore::texts::kConversationTooLong);
  }
  if (request.messages.front().is_assistant()) {
    return aicore::invalid_request_kind(aicore::texts::kUserFirst);
  }
  if (request.tools.size() > kMaxAgentTools) {
    return aicore::invalid_request_kind(aicore::texts::kTooManyTools);
  }
  if (request_bytes(request) > kMaxAgentRequestBytes) {
    return aicore::invalid_request_kind(aicore::texts::kTooLarge);
  }
  if (!std::ranges::all_of(request.messages, carries_something)) {
    return aicore::empty_message_kind();
  }
  return std::nullopt;
}

namespace {

// `picture_bytes` is an out parameter because the caller needs it after this function's data is
// destroyed, also when the turn fails after loading.
aicore::AiResult<AgentReply> run_turn(AgentRequest request, const std::string& stream_id,
                                      core::Channel* channel, const AgentTurnOptions& options,
                                      std::size_t& picture_bytes) {
  // Failures up to the provider lookup carry an empty display name, as no provider is known yet.
  auto config = aicore::load_ai_settings_for_app();
  if (!config) {
    return std::unexpected(
        aicore::ai_error(aicore::AiErrorKind::internal(std::move(config.error())), ""));
  }
  if (config->mode != aicore::AiMode::custom) {
    return std::unexpected(aicore::AiError{aicore::texts::kAgentUnsupportedCode,
                                           std::string(aicore::texts::kAgentUnsupported)});
  }
  const auto provider = agent_provider_from_id(aicore::key_provider_id(config->brain));
  const auto source = aicore::source_of_provider(config->brain);
  if (!provider || !source) {
    // The settings reader only ever yields one of the three model providers.
    return std::unexpected(
        aicore::ai_error(aicore::AiErrorKind::internal("not a brain provider"), ""));
  }
  const std::string_view display_name = agent_provider_display_name(*provider);
  const auto fail = [&](aicore::AiErrorKind kind) {
    return std::unexpected(aicore::ai_error(std::move(kind), display_name));
  };

  auto key = aicore::read_provider_key(config->brain);
  if (!key) {
    return fail(std::move(key.error()));
  }
  const std::string model = role_model_or_default(config->role_models, *source, AiRole::main);
  // A request the checks below refuse reads no picture: they look at the paths only.
  if (!validate_agent_request(request)) {
    auto loaded = load_message_images(request);
    if (!loaded) {
      return fail(std::move(loaded.error()));
    }
    // Stays at the caller's zero when the request is refused or the loading fails.
    picture_bytes = *loaded;
  }

  // From here until the turn ends (or is dropped) a cancel through the registry reaches it.
  const StreamGuard registration = register_stream(stream_id);
  // Sent before the request is judged, so a refused request still announces its mode, while a
  // failure in the settings, key or pictures returns without this event.
  send_stream_event(channel, ModeEvent{true});

  // Repeats the earlier check, whose answer is unchanged by the loading; there it only decided
  // whether to read pictures, here it is reported.
  if (auto invalid = validate_agent_request(request)) {
    return fail(std::move(*invalid));
  }
  auto built = build_agent_request(*provider, *key, model, request, options.timeout);
  if (!built) {
    return fail(std::move(built.error()));
  }
  const core::CancelFlag cancel = registration.cancel()->flag();
  // Catches a cancel that came after registration, before a connection is opened. Later ones reach
  // the exchange through the same flag.
  if (cancel.is_set()) {
    return fail(aicore::AiErrorKind::of(Type::cancelled));
  }
  auto opened = aicore::ai_http_open(std::move(*built), cancel);
  if (!opened) {
    return fail(std::move(opened.error()));
  }
  // The error body is read in full, since the mapping uses its text together with the status.
  if (opened->status < 200 || opened->status > 299) {
    const std::string body = aicore::ai_http_read_body(*opened->body);
    return fail(
        aicore::map_provider_http_error(agent_provider_id(*provider), opened->status, body));
  }
  auto reply = read_turn(*opened->body, *provider, channel, options);
  if (!reply) {
    return fail(std::move(reply.error()));
  }
  // When the stream named no model, the reply carries the one that was asked for.
  if (reply->model.empty()) {
    reply->model = model;
  }
  // `reply` has another error type than this function's result, so the value is moved out of it
  // explicitly.
  return std::move(*reply);
}

}  // namespace

aicore::AiResult<AgentReply> run_agent_turn(AgentRequest request, const std::string& stream_id,
                                            core::Channel* channel,
                                            const AgentTurnOptions& options) {
  std::size_t picture_bytes = 0;
  // Moving the request in lets it die with `run_turn`; a copy kept here would still hold its
  // memory during the release below.
  auto reply = run_turn(std::move(request), stream_id, channel, options, picture_bytes);
  // The pictures, their text and the request body made of them are freed by now; what the
  // allocator kept of them goes back to the system.
  core::release_after_request(picture_bytes);
  return reply;
}

}  // namespace zorvik::ai
