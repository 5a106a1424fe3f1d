/*
 * Drives a one-shot model call through an LlmProvider and holds helpers for building requests and
 * reading replies. provider_complete first asks answer_before_http, which validates the request
 * and runs a local turn if the adapter has one; without an answer it builds, sends, checks the
 * status and parses, stopping at the first failure. Failures travel as AiErrorKind until these two
 * functions add the display name. run_local_turn joins the waiting caller, the worker job and the
 * cancel callback through one mutex-guarded block.
 */
#include "ai/llm/llm_provider.hpp"

#include "core/app_error.hpp"
#include "core/ascii_text.hpp"
#include "core/json.hpp"
#include "core/runtime.hpp"

#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>

namespace zorvik::ai {

namespace {

using Type = aicore::AiErrorKind::Type;

constexpr std::uint32_t kDefaultOutputLimit = 16000;
constexpr std::uint32_t kMaxOutputLimit = 32000;

}  // namespace

aicore::AiKindResult<LlmResult> run_local_turn(LocalTurn turn, const core::CancelFlag& cancel) {
  // Owned jointly by this call, the job and the cancel callback. After a cancel the job can
  // outlive this call, so the lambdas hold the shared_ptr by value; a reference to locals would
  // dangle. `result` and `woken` are touched only under the mutex.
  struct Shared {
    std::mutex mutex;
    std::condition_variable done;
    std::optional<aicore::AiKindResult<LlmResult>> result;
    bool woken = false;
  };
  auto shared = std::make_shared<Shared>();
  // A flag that is already set returns before the job is spawned, so the turn never runs.
  if (cancel.is_set()) {
    return std::unexpected(aicore::AiErrorKind::of(Type::cancelled));
  }
  // `woken` is set under the mutex so that the waiter can't miss the signal between testing its
  // condition and going to sleep.
  const auto wake = cancel.on_cancel([shared] {
    {
      std::lock_guard lock(shared->mutex);
      shared->woken = true;
    }
    shared->done.notify_all();
  });
  core::Runtime::instance().spawn_blocking([shared, turn = std::move(turn)] {
    aicore::AiKindResult<LlmResult> result =
        std::unexpected(aicore::AiErrorKind::internal("local turn ended"));
    // Exceptions become `internal` errors here. If one escaped, `result` would stay empty and the
    // caller would keep waiting until a cancel.
    try {
      result = turn();
    } catch (const std::exception& error) {
      result = std::unexpected(aicore::AiErrorKind::internal(error.what()));
    } catch (...) {
      result = std::unexpected(aicore::AiErrorKind::internal("local turn failed"));
    }
    {
      std::lock_guard lock(shared->mutex);
      shared->result = std::move(result);
    }
    shared->done.notify_all();
  });
  std::unique_lock lock(shared->mutex);
  // The condition covers spurious wake-ups and a job that finished before the wait began.
  shared->done.wait(lock, [&] { return shared->woken || shared->result.has_value(); });
  // Cancelling wins even over a result that has already arrived; that answer is dropped.
  if (cancel.is_set()) {
    return std::unexpected(aicore::AiErrorKind::of(Type::cancelled));
  }
  return std::move(*shared->result);
}

std::optional<aicore::AiResult<LlmResult>> answer_before_http(const LlmProvider& provider,
                                                              const LlmRequest& request,
                                                              const core::CancelFlag& cancel) {
  // The check comes before local_turn, so local agents get only requests that passed the same
  // rules as HTTP calls.
  if (auto invalid = validate_llm_request(request)) {
    return std::unexpected(aicore::ai_error(std::move(*invalid), provider.display_name()));
  }
  auto turn = provider.local_turn(request);
  if (!turn) {
    return std::nullopt;
  }
  auto result = run_local_turn(std::move(*turn), cancel);
  if (!result) {
    return std::unexpected(aicore::ai_error(std::move(result.error()), provider.display_name()));
  }
  return std::move(*result);
}

aicore::AiResult<LlmResult> provider_complete(const LlmProvider& provider,
                                              const LlmRequest& request, core::CancelFlag cancel) {
  if (auto answered = answer_before_http(provider, request, cancel)) {
    return std::move(*answered);
  }
  const std::string_view name = provider.display_name();
  const auto fail = [&](aicore::AiErrorKind kind) -> aicore::AiResult<LlmResult> {
    return std::unexpected(aicore::ai_error(std::move(kind), name));
  };
  auto built = provider.build_request(request);
  if (!built) {
    return fail(std::move(built.error()));
  }
  auto reply = aicore::ai_http_send(std::move(*built), std::move(cancel));
  if (!reply) {
    return fail(std::move(reply.error()));
  }
  // parse_reply sees only bodies with a 2xx status; the others go to the adapter's status_error.
  if (reply->status < 200 || reply->status > 299) {
    return fail(provider.status_error(reply->status, reply->body));
  }
  auto parsed = provider.parse_reply(reply->body);
  if (!parsed) {
    return fail(std::move(parsed.error()));
  }
  return std::move(*parsed);
}

// A request with no body, or whose body is not an object, gets the header but no "stream" key.
aicore::ProviderRequest stream_request_from(aicore::ProviderRequest request) {
  if (request.body && request.body->is_object()) {
    (*request.body)["stream"] = true;
  }
  request.headers.push_back({"accept", "text/event-stream"});
  return request;
}

// Out-of-range values are clamped, not refused: 0 becomes 1 and 50000 becomes 32000.
std::uint32_t output_token_limit(const LlmRequest& request) {
  const std::uint32_t asked = request.max_tokens.value_or(kDefaultOutputLimit);
  return std::clamp<std::uint32_t>(asked, 1, kMaxOutputLimit);
}

// An invalid name gives the same empty answer as a missing one, so the caller can't tell them
// apart.
std::optional<std::string> request_model_override(const LlmRequest& request) {
  if (!request.model) {
    return std::nullopt;
  }
  std::string model = core::trim_unicode(*request.model);
  if (!aicore::is_valid_model_name(model)) {
    return std::nullopt;
  }
  return model;
}

// " OpenAI " gives openai. An unfamiliar word is a value of its own, not an error, which leaves
// the refusal to the caller.
RelayProvider parse_relay_provider(const std::optional<std::string>& value) {
  if (!value) {
    return RelayProvider::anthropic;
  }
  const std::string word = core::ascii_lower(core::trim_ascii_space(*value));
  if (word.empty() || word == "anthropic") {
    return RelayProvider::anthropic;
  }
  if (word == "openai") {
    return RelayProvider::openai;
  }
  return RelayProvider::unknown;
}

// The parser's own error text is dropped; callers learn only that decoding failed.
aicore::AiKindResult<nlohmann::json> parse_reply_json(std::string_view body) {
  auto parsed = core::parse_json(body);
  if (!parsed) {
    return std::unexpected(aicore::AiErrorKind::of(Type::decode));
  }
  return std::move(*parsed);
}

// `pointer` must be empty or start with "/", or the json_pointer constructor throws. The contains
// test comes first because `at` throws on a missing path.
std::optional<std::uint64_t> json_u64_at(const nlohmann::json& value, const char* pointer) {
  const nlohmann::json::json_pointer at(pointer);
  if (!value.contains(at)) {
    return std::nullopt;
  }
  return core::json_non_negative(value.at(at));
}

std::optional<std::string> json_text_at(const nlohmann::json& value, const char* pointer) {
  const nlohmann::json::json_pointer at(pointer);
  if (!value.contains(at)) {
    return std::nullopt;
  }
  const auto& found = value.at(at);
  if (!found.is_string()) {
    return std::nullopt;
  }
  return found.get<std::string>();
}

}  // namespace zorvik::ai
