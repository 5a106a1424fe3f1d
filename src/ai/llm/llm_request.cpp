#include "ai/llm/llm_request.hpp"

#include "ai/ai_error.hpp"
#include "ai/member_read.hpp"
#include "core/app_error.hpp"
#include "core/json_reader.hpp"
#include "storage/data_dir.hpp"

#include <fmt/format.h>

#include <array>
#include <string_view>

namespace zorvik::ai {

namespace {

using core::json_reader::Fault;
using core::json_reader::fault;
using core::json_reader::invalid_type_text;
using core::json_reader::missing_field_text;
using core::json_reader::Read;
using core::json_reader::read_bool;
using core::json_reader::read_list;
using core::json_reader::read_path;
using core::json_reader::read_string;
using core::json_reader::read_unsigned;
using core::json_reader::under;
using nlohmann::json;

constexpr std::size_t kMaxMessages = 200;
constexpr std::size_t kMaxContentBytes = 2'000'000;
constexpr std::uint32_t kRoleOutputLimit = 32000;

Read<LlmMessage> read_llm_message(const json& value) {
  const json* role = nullptr;
  const json* content = nullptr;
  if (value.is_object()) {
    if (const auto found = value.find("role"); found != value.end()) {
      role = &*found;
    }
    if (const auto found = value.find("content"); found != value.end()) {
      content = &*found;
    }
  } else if (value.is_array()) {
    if (value.size() != 2) {
      return fault(fmt::format("invalid length {}, expected struct LlmMessage with 2 elements",
                               value.size()));
    }
    role = &value[0];
    content = &value[1];
  } else {
    return fault(invalid_type_text(value, "struct LlmMessage"));
  }
  if (role == nullptr) {
    return fault(missing_field_text("role"));
  }
  if (content == nullptr) {
    return fault(missing_field_text("content"));
  }
  LlmMessage message;
  auto decoded_role = decode_chat_role(*role);
  if (!decoded_role) {
    return std::unexpected(under("role", Fault{{}, std::move(decoded_role.error())}));
  }
  message.role = *decoded_role;
  auto text = read_string(*content);
  if (!text) {
    return std::unexpected(under("content", std::move(text.error())));
  }
  message.content = std::move(*text);
  return message;
}

// The members in declaration order, which is also the order of the array form.
constexpr std::array<std::string_view, 10> kMembers = {"system", "messages", "maxTokens", "json",
                                                       "model",  "role",     "effort",    "cache",
                                                       "maxMc",  "images"};

std::optional<Fault> read_member(std::string_view key, const json& value, LlmRequest& request) {
  if (key == "system") {
    return store_optional_read(value, request.system, read_string);
  }
  if (key == "messages") {
    return store_read(read_list<LlmMessage>(value, read_llm_message), request.messages);
  }
  if (key == "maxTokens") {
    return store_optional_read(value, request.max_tokens, [](const json& v) {
      return read_unsigned<std::uint32_t>(v, "u32");
    });
  }
  if (key == "json") {
    return store_read(read_bool(value), request.json);
  }
  if (key == "model") {
    return store_optional_read(value, request.model, read_string);
  }
  if (key == "role") {
    auto role = ai_role_from_json(value);
    if (!role) {
      return Fault{{}, std::move(role.error())};
    }
    request.role = *role;
    return std::nullopt;
  }
  if (key == "effort") {
    return store_optional_read(value, request.effort, read_string);
  }
  if (key == "cache") {
    return store_optional_read(value, request.cache, read_bool);
  }
  if (key == "maxMc") {
    return store_optional_read(value, request.max_mc, [](const json& v) {
      return read_unsigned<std::uint64_t>(v, "u64");
    });
  }
  return store_read(read_list<std::string>(value, read_path), request.images);
}

}  // namespace

std::expected<std::optional<AiRole>, std::string> ai_role_from_json(const json& value) {
  if (value.is_null()) {
    return std::optional<AiRole>();
  }
  if (!value.is_string()) {
    return std::unexpected(invalid_type_text(value, "enum AiRole"));
  }
  const auto text = value.get<std::string>();
  auto role = parse_role(text);
  if (!role) {
    return std::unexpected(fmt::format(
        "unknown variant `{}`, expected one of `main`, `fast`, `reason`, `animation`", text));
  }
  return std::optional<AiRole>(*role);
}

std::expected<LlmRequest, std::string> decode_llm_request(const json& value) {
  LlmRequest request;
  if (value.is_array()) {
    // The array form holds the values in declaration order; the first two are required.
    if (value.size() < 2) {
      return std::unexpected(fmt::format(
          "invalid length {}, expected struct LlmRequest with 10 elements", value.size()));
    }
    for (std::size_t i = 0; i < value.size() && i < kMembers.size(); ++i) {
      if (auto failed = read_member(kMembers[i], value[i], request)) {
        return std::unexpected(under(kMembers[i], std::move(*failed)).message());
      }
    }
    return request;
  }
  if (!value.is_object()) {
    return std::unexpected(invalid_type_text(value, "struct LlmRequest"));
  }
  for (const auto key : kMembers) {
    const auto found = value.find(key);
    if (found == value.end()) {
      if (key == "messages") {
        return std::unexpected(missing_field_text("messages"));
      }
      continue;
    }
    if (auto failed = read_member(key, *found, request)) {
      return std::unexpected(under(key, std::move(*failed)).message());
    }
  }
  return request;
}

nlohmann::ordered_json llm_result_json(const LlmResult& result) {
  const auto optional = [](const auto& value) -> nlohmann::ordered_json {
    if (value) {
      return *value;
    }
    return nullptr;
  };
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  out["text"] = result.text;
  out["provider"] = result.provider;
  out["model"] = result.model;
  out["inputTokens"] = optional(result.input_tokens);
  out["outputTokens"] = optional(result.output_tokens);
  out["stopReason"] = optional(result.stop_reason);
  out["truncated"] = result.truncated;
  out["chargedMc"] = optional(result.charged_mc);
  out["budgetLeftMc"] = optional(result.budget_left_mc);
  return out;
}

std::optional<AiErrorKind> validate_llm_request(const LlmRequest& request) {
  if (request.messages.empty()) {
    return invalid_request_kind(texts::kNoMessages);
  }
  if (request.messages.size() > kMaxMessages) {
    return invalid_request_kind(texts::kTooManyMessages);
  }
  if (request.messages.front().role != ChatRole::user) {
    return invalid_request_kind(texts::kUserFirst);
  }
  std::size_t bytes = request.system ? request.system->size() : 0;
  for (const auto& message : request.messages) {
    bytes += message.content.size();
  }
  if (bytes > kMaxContentBytes) {
    return invalid_request_kind(texts::kTooLarge);
  }
  for (const auto& message : request.messages) {
    if (core::is_blank(message.content)) {
      return empty_message_kind();
    }
  }
  return std::nullopt;
}

AiSource call_source(const AiConfig& config) {
  return active_source(config);
}

std::string choose_call_model(const AiConfig& config, const LlmRequest& request) {
  const AiSource source = call_source(config);
  if (config.mode == AiMode::rorov && request.model &&
      core::trim_unicode(*request.model) == kRorovOnlyModel) {
    return std::string(kRorovOnlyModel);
  }
  return role_model_or_default(config.role_models, source, request.role.value_or(AiRole::main));
}

void apply_role_defaults(const AiConfig& config, LlmRequest& request) {
  if (request.role != AiRole::reason && request.role != AiRole::animation) {
    return;
  }
  const AiSource source = call_source(config);
  const bool effort_missing = !request.effort || core::is_blank(*request.effort);
  if (effort_missing) {
    request.effort =
        request.role == AiRole::animation
            ? std::string("medium")
            : std::string(reason_effort_id(role_effort_or_default(config.role_models, source)));
  }
  if (source != AiSource::rorov) {
    request.max_tokens = kRoleOutputLimit;
  }
}

AiKindResult<void> attach_request_images(LlmRequest& request) {
  if (request.images.empty()) {
    return {};
  }
  auto root = storage::projects_root();
  if (!root) {
    return std::unexpected(AiErrorKind::internal(root.error()));
  }
  auto loaded = load_image_attachments(request.images, *root);
  if (!loaded) {
    return std::unexpected(std::move(loaded.error()));
  }
  request.loaded_images = std::move(*loaded);
  return {};
}

std::optional<std::string> system_prompt_with_json_hint(const LlmRequest& request) {
  if (request.system && !core::is_blank(*request.system)) {
    if (request.json) {
      return *request.system + "\n\n" + kJsonInstruction;
    }
    return *request.system;
  }
  if (request.json) {
    return std::string(kJsonInstruction);
  }
  return std::nullopt;
}

}  // namespace zorvik::ai
