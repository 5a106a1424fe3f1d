/*
 * Turns an asynchronous round trip to the page into a blocking call. The calling thread registers
 * a slot under a fresh id in the state's pending map, emits the event and sleeps on the slot;
 * mcp_reply or settle_all_pending, running on another thread, removes the slot from the map and
 * settles it. The map has its own mutex and each slot another, and the two are never held
 * together. Whoever removes an entry from the map decides its fate, so an id is answered at most
 * once.
 */
#include "mcp/tool_calls.hpp"

#include "core/json.hpp"
#include "mcp/jsonrpc.hpp"
#include "mcp/mcp_texts.hpp"

#include <condition_variable>
#include <optional>

namespace zorvik::mcp {

struct PendingReply {
  std::mutex mutex;
  std::condition_variable changed;
  std::optional<std::expected<nlohmann::json, std::string>> value;  // guarded by mutex

  // The first settlement wins.
  void settle(std::expected<nlohmann::json, std::string> answer) {
    {
      std::lock_guard lock(mutex);
      if (value) {
        return;
      }
      value = std::move(answer);
    }
    changed.notify_all();
  }

  std::optional<std::expected<nlohmann::json, std::string>> wait_until(
      std::chrono::steady_clock::time_point deadline) {
    std::unique_lock lock(mutex);
    // The predicate covers an answer that arrived before the wait began as well as spurious
    // wakeups.
    changed.wait_until(lock, deadline, [this] { return value.has_value(); });
    // Moving from a filled optional leaves it engaged, so a later settle still returns early;
    // after a timeout the result is empty.
    return std::move(value);
  }
};

namespace {

std::shared_ptr<PendingReply> take_pending(McpState& state, std::uint64_t id) {
  std::lock_guard lock(state.pending_mutex);
  const auto found = state.pending.find(id);
  if (found == state.pending.end()) {
    return nullptr;
  }
  auto slot = std::move(found->second);
  state.pending.erase(found);
  return slot;
}

}  // namespace

nlohmann::json tool_result_of(const nlohmann::json& value) {
  if (value.is_object() && value.contains("content")) {
    return value;
  }
  // Invalid UTF-8 is replaced, since the default handler of dump would throw here. An array [1, 2]
  // becomes text only, while {"a": 1} also goes out as structuredContent.
  const std::string text =
      value.is_string() ? value.get<std::string>()
                        : value.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
  nlohmann::json result = {
      {"content", nlohmann::json::array({{{"type", "text"}, {"text", text}}})},
      {"isError", false},
  };
  if (value.is_object()) {
    result["structuredContent"] = value;
  }
  return result;
}

std::expected<nlohmann::json, std::string> call_tool_through_front_end(
    McpState& state, bool enabled, const std::string& name, const nlohmann::json& arguments) {
  if (!enabled) {
    return std::unexpected(std::string(texts::kSwitchedOff));
  }
  const auto events = state.events();
  if (!events) {
    return std::unexpected(std::string(texts::kStillStarting));
  }
  const std::uint64_t id = state.next_call_id.fetch_add(1);
  auto slot = std::make_shared<PendingReply>();
  {
    // Size check and insertion share one lock, so concurrent callers cannot pass the limit
    // together. The slot must be in the map before the event goes out, or a quick reply would find
    // no id.
    std::lock_guard lock(state.pending_mutex);
    if (state.pending.size() >= kMaxWaitingToolCalls) {
      return std::unexpected(std::string(texts::kTooManyCalls));
    }
    state.pending.emplace(id, slot);
  }
  // The wait counts from the event, so a slow send does not shorten it.
  std::string payload;
  // Besides a failing emit, dump throws on arguments that are not valid UTF-8; either way the
  // entry is taken back so it does not count against the limit.
  try {
    payload = nlohmann::json{{"id", id}, {"name", name}, {"args", arguments}}.dump();
    events->emit(core::kMcpCallEvent, std::move(payload));
  } catch (const std::exception& error) {
    take_pending(state, id);
    return std::unexpected(std::string(texts::kSendFailed) + core::failure_text(error));
  }
  auto answer = slot->wait_until(std::chrono::steady_clock::now() + state.timings.tool_wait);
  // The outer optional is empty on timeout; the inner expected holds the page's own failure.
  if (!answer) {
    take_pending(state, id);
    return std::unexpected(std::string(texts::kNoAnswer));
  }
  if (!*answer) {
    return std::unexpected(std::move(answer->error()));
  }
  return tool_result_of(**answer);
}

void mcp_reply(McpState& state, std::uint64_t id, bool ok, const nlohmann::json& value) {
  const auto slot = take_pending(state, id);
  if (!slot) {
    return;  // never issued, answered already, or given up
  }
  if (ok) {
    slot->settle(value);
  } else {
    slot->settle(
        std::unexpected(value.is_string() ? value.get<std::string>() : answer_text(value)));
  }
}

void settle_all_pending(McpState& state, std::string_view text) {
  std::map<std::uint64_t, std::shared_ptr<PendingReply>> drained;
  {
    std::lock_guard lock(state.pending_mutex);
    // Swapping keeps the map lock short and lets the slots be settled without it; a call
    // registered afterwards lands in the emptied map and waits as usual.
    drained.swap(state.pending);
  }
  for (auto& [id, slot] : drained) {
    slot->settle(std::unexpected(std::string(text)));
  }
}

}  // namespace zorvik::mcp
