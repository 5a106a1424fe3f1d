/*
 * Turns the printed output of a local agent into an `LlmResult` or an error kind.
 * `parse_json_values` splits the captured stdout into JSON values, and the Claude and Codex
 * parsers pick the reply out of them. Without a usable reply they hand the agent's words to
 * `classify_cli_error`, which tests its rules in a fixed order and asks `cli_error_detail` for a
 * line to show when none fits. `forward_stream_delta` stands apart: it judges one line at a time
 * and keeps no state between lines.
 */
#include "ai/local/cli_output.hpp"

#include "core/ascii_text.hpp"
#include "core/json.hpp"
#include "core/utf8.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <limits>
#include <string>

namespace zorvik::ai::local {

namespace {

using nlohmann::json;
using Type = aicore::AiErrorKind::Type;

constexpr std::size_t kDetailChars = 160;

// Answers null for a value that is no object as well as for an absent key, so lookups can be
// chained without checking each level's type. The result points into `object` and must not outlive
// it.
const json* member(const json& object, std::string_view key) {
  if (!object.is_object()) {
    return nullptr;
  }
  const auto found = object.find(key);
  return found == object.end() ? nullptr : &*found;
}

std::optional<std::string> string_member(const json& object, std::string_view key) {
  const json* value = member(object, key);
  if (value == nullptr || !value->is_string()) {
    return std::nullopt;
  }
  return value->get<std::string>();
}

// The value at `pointer`, or nothing when a step is missing or of another kind.
const json* at_pointer(const json& value, const char* pointer) {
  const json* at = &value;
  // "/usage/input_tokens" steps into "usage" and then "input_tokens". Array elements can't be
  // reached, since `member` accepts objects only.
  for (const auto& token : core::json_pointer_tokens(pointer)) {
    at = member(*at, token);
    if (at == nullptr) {
      return nullptr;
    }
  }
  return at;
}

std::optional<std::string> string_at(const json& value, const char* pointer) {
  const json* found = at_pointer(value, pointer);
  if (found == nullptr || !found->is_string()) {
    return std::nullopt;
  }
  return found->get<std::string>();
}

// A token count: a non-negative integer only.
std::optional<std::uint64_t> count_of(const json* value) {
  return value == nullptr ? std::nullopt : core::json_non_negative(*value);
}

// The newline keeps the two texts on separate lines. `cli_error_detail` takes the last fitting
// line, so words in `b` win over words in `a`.
std::string joined(std::string_view a, std::string_view b) {
  std::string text(a);
  text.push_back('\n');
  text.append(b);
  return text;
}

}  // namespace

std::vector<json> parse_json_values(std::string_view text) {
  std::vector<json> values;
  const std::string_view whole = core::trim_ascii_space(text);
  // The whole text is tried first because one object may be printed over several lines, and those
  // lines would not parse one by one.
  if (auto value = core::parse_json(whole)) {
    values.push_back(std::move(*value));
    return values;
  }
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    const std::string_view line = core::trim_ascii_space(text.substr(start, end - start));
    if (!line.empty()) {
      // A line that isn't JSON, such as a warning printed between events, is dropped and the lines
      // after it are still read.
      if (auto value = core::parse_json(line)) {
        values.push_back(std::move(*value));
      }
    }
    // Steps over the newline. On the last line `end` is `text.size()`, so `start` passes it and
    // the loop ends.
    start = end + 1;
  }
  return values;
}

aicore::AiKindResult<LlmResult> parse_claude_output(std::string_view stdout_text,
                                                    std::string_view stderr_text,
                                                    std::string_view model) {
  const auto values = parse_json_values(stdout_text);
  const auto found = std::find_if(values.rbegin(), values.rend(), [](const json& value) {
    return string_member(value, "type") == "result";
  });
  if (found == values.rend()) {
    // stdout goes second, so when no rule fits, the detail is its last plain line, and a line of
    // stderr only if stdout has none.
    return std::unexpected(classify_cli_error(joined(stderr_text, stdout_text), std::nullopt));
  }
  const json& result = *found;
  const std::string reply = string_member(result, "result").value_or("");
  const auto subtype = string_member(result, "subtype");
  const json* is_error = member(result, "is_error");
  const auto stop_reason = string_member(result, "stop_reason");

  // Either sign is enough: `is_error` set to true, or a subtype that begins with "error", such as
  // "error_max_turns". An `is_error` that is absent or not a boolean counts as no failure.
  const bool failed = (is_error != nullptr && is_error->is_boolean() && is_error->get<bool>()) ||
                      (subtype && subtype->size() >= 5 && subtype->starts_with("error"));
  if (failed) {
    std::optional<std::uint16_t> status;
    const auto code = count_of(member(result, "api_error_status"));
    // A number beyond 16 bits is left out, because the cast would wrap it: 65965 would turn into
    // 429 and read as a usage limit.
    if (code && *code < 65536) {
      status = static_cast<std::uint16_t>(*code);
    }
    return std::unexpected(classify_cli_error(joined(reply, stderr_text), status));
  }
  // Only a refusal without words becomes an error. One that comes with text is returned as a reply
  // and keeps "refusal" as its stop reason.
  if (stop_reason == "refusal" && core::trim_ascii_space(reply).empty()) {
    return std::unexpected(aicore::AiErrorKind::of(Type::refused));
  }

  LlmResult out;
  out.text = reply;
  out.provider = "local-claude";
  out.model = std::string(model);
  // The keys of "modelUsage" name the models that ran, which may differ from the `model` asked
  // for. With several keys the first in byte order is taken, whatever each one used.
  if (const json* usage = member(result, "modelUsage");
      usage && usage->is_object() && !usage->empty()) {
    out.model = usage->begin().key();  // keys are kept in byte order
  }
  out.input_tokens = count_of(at_pointer(result, "/usage/input_tokens"));
  out.output_tokens = count_of(at_pointer(result, "/usage/output_tokens"));
  out.stop_reason = stop_reason;
  out.truncated = stop_reason == "max_tokens";
  return out;
}

aicore::AiKindResult<LlmResult> parse_codex_output(std::string_view stdout_text,
                                                   std::string_view stderr_text,
                                                   std::string_view model) {
  // Failures are gathered but count only when no agent message arrived: a run that reports an
  // error and also gives a message is returned as a reply.
  std::vector<std::string> failures;
  std::optional<std::string> reply;
  std::optional<json> usage;
  for (const json& value : parse_json_values(stdout_text)) {
    const auto type = string_member(value, "type");
    if (!type) {
      continue;
    }
    if (*type == "turn.failed") {
      if (auto text = string_at(value, "/error/message")) {
        failures.push_back(std::move(*text));
      }
    } else if (*type == "item.completed") {
      if (string_at(value, "/item/type") == "agent_message") {
        if (auto text = string_at(value, "/item/text")) {
          reply = std::move(*text);
        }
      }
    } else if (*type == "turn.completed") {
      if (const json* found = member(value, "usage")) {
        // Copied, because the parsed values are gone once the loop ends. A later turn's usage
        // replaces the earlier one and isn't added to it.
        usage = *found;
      }
    } else if (*type == "error") {
      if (auto text = string_member(value, "message")) {
        failures.push_back(std::move(*text));
      }
    }
  }
  if (!reply) {
    std::string text;
    for (std::size_t i = 0; i < failures.size(); ++i) {
      if (i > 0) {
        text.push_back('\n');
      }
      text += failures[i];
    }
    return std::unexpected(classify_cli_error(joined(text, stderr_text), std::nullopt));
  }
  LlmResult out;
  out.text = std::move(*reply);
  out.provider = "local-codex";
  out.model = std::string(model);
  if (usage && usage->is_object()) {
    out.input_tokens = count_of(member(*usage, "input_tokens"));
    out.output_tokens = count_of(member(*usage, "output_tokens"));
  }
  out.stop_reason = "completed";
  out.truncated = false;
  return out;
}

void forward_stream_delta(const DeltaSink* sink, std::string_view line) {
  line = core::trim_ascii_space(line);
  // A cheap look at the bytes that spares parsing lines which can't hold a text delta. The checks
  // below still decide, since "text_delta" may also stand inside quoted text.
  if (!line.starts_with('{') || line.find("text_delta") == std::string_view::npos) {
    return;
  }
  const auto value = core::parse_json(line);
  if (!value || string_member(*value, "type") != "stream_event") {
    return;
  }
  // A parent id marks the words of a sub-agent, which must not be mixed into the answer. An absent
  // id and a null one both mean the main agent.
  if (const json* parent = member(*value, "parent_tool_use_id"); parent && !parent->is_null()) {
    return;
  }
  const json* event = member(*value, "event");
  if (event == nullptr || string_member(*event, "type") != "content_block_delta") {
    return;
  }
  const json* delta = member(*event, "delta");
  if (delta == nullptr || string_member(*delta, "type") != "text_delta") {
    return;
  }
  const auto text = string_member(*delta, "text");
  if (!text || text->empty()) {
    return;
  }
  // Both a null pointer and an empty function are allowed here; calling an empty `std::function`
  // would throw.
  if (sink != nullptr && *sink) {
    (*sink)(*text);
  }
}

// The order of the rules matters when several fit. Status 401 with "token expired" gives
// `login_expired`, because that wording is tested before the status, while 401 without such words
// gives `not_logged_in`. Status 429 wins over any wording. The phrases must be written in lower
// case, since they are compared with a lowered copy.
aicore::AiErrorKind classify_cli_error(std::string_view text, std::optional<std::uint16_t> status) {
  const std::string lower = core::ascii_lower(text);
  if (status == 429) {
    return aicore::AiErrorKind::of(Type::usage_limit);
  }
  if (contains_any(lower, {"usage limit", "rate limit", "rate_limit", "limit reached",
                           "hit your limit", "reached your limit", "too many requests", "quota",
                           "weekly limit", "5-hour limit"})) {
    return aicore::AiErrorKind::of(Type::usage_limit);
  }
  if (contains_any(lower, {"unknown option", "unknown argument", "unexpected argument",
                           "unrecognized option"})) {
    return aicore::AiErrorKind::of(Type::cli_outdated);
  }
  if (contains_any(lower, {"session expired", "token has expired", "token expired",
                           "could not be refreshed", "has been revoked", "token revoked"})) {
    return aicore::AiErrorKind::of(Type::login_expired);
  }
  if (status == 401 || status == 403) {
    return aicore::AiErrorKind::of(Type::not_logged_in);
  }
  if (contains_any(lower, {"not logged in", "please run /login", "failed to authenticate",
                           "authentication_error", "authentication failed", "unauthorized",
                           "invalid api key", "invalid bearer token"})) {
    return aicore::AiErrorKind::of(Type::not_logged_in);
  }
  if (contains_any(lower, {"refus", "usage policy"})) {
    return aicore::AiErrorKind::of(Type::refused);
  }
  // "model" must appear as well, because "not found" alone would also fit a missing file or
  // command.
  if (lower.find("model") != std::string::npos &&
      contains_any(lower, {"not found", "not available", "does not exist", "not supported",
                           "unknown model", "invalid model", "not have access"})) {
    return aicore::AiErrorKind::of(Type::not_found);
  }
  if (status && *status >= 500 && *status <= 599) {
    return aicore::AiErrorKind::provider_error(*status);
  }
  if (lower.find("overloaded") != std::string::npos) {
    // An overload told in words alone is given 529 as its status; a real 5xx status was already
    // returned by the rule above.
    return aicore::AiErrorKind::provider_error(529);
  }
  if (contains_any(lower, {"network", "connection error", "unable to connect", "econnrefused",
                           "econnreset", "etimedout", "enotfound", "eai_again", "enetunreach",
                           "getaddrinfo", "connection refused", "connection reset",
                           "timed out connecting", "fetch failed", "socket hang up", "dns"})) {
    return aicore::AiErrorKind::of(Type::network);
  }
  // Reads `text` and not `lower`, so the detail keeps the agent's own capitals.
  if (auto detail = cli_error_detail(text)) {
    return aicore::AiErrorKind::cli_error(std::move(*detail));
  }
  return aicore::AiErrorKind::of(Type::cli_error);
}

// An empty phrase would match any text, so the lists must not hold one.
bool contains_any(std::string_view text, std::initializer_list<std::string_view> phrases) {
  return std::ranges::any_of(phrases, [&](std::string_view phrase) {
    return text.find(phrase) != std::string_view::npos;
  });
}

std::optional<std::string> cli_error_detail(std::string_view text) {
  std::optional<std::string_view> last;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    const std::string_view line = core::trim_ascii_space(text.substr(start, end - start));
    const bool skipped = line.empty() || line.starts_with('{') || line.starts_with('[') ||
                         (line.size() >= 3 && line.starts_with("at "));
    if (!skipped) {
      last = line;
    }
    start = end + 1;
  }
  if (!last) {
    return std::nullopt;
  }
  std::string collapsed;
  bool in_space = false;
  for (const char c : *last) {
    if (core::is_ascii_space(c)) {
      in_space = true;
      continue;
    }
    // A space is written only once a visible character follows, so "Error:\t  no   disk" becomes
    // "Error: no disk" with nothing trailing.
    if (in_space && !collapsed.empty()) {
      collapsed.push_back(' ');
    }
    in_space = false;
    collapsed.push_back(c);
  }
  // Broken bytes are repaired before the cut, so the shortening works on valid UTF-8.
  const std::string valid = core::utf8_lossy(collapsed);
  return core::utf8_truncate_with_ellipsis(valid, kDetailChars);
}

}  // namespace zorvik::ai::local
