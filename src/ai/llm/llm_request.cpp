/*
 * Maps the model-call records to JSON through field tables and prepares a decoded request for
 * sending. decode_llm_request reads through the request's table, and validate_llm_request checks
 * the outcome without changing it. apply_role_defaults and attach_request_images fill in the
 * request in place, while choose_call_model only returns a name. The model choice and the role
 * defaults both take their source from call_source, so they rest on the same settings.
 */
#include "ai/llm/llm_request.hpp"

#include "aicore/ai_error.hpp"
#include "core/app_error.hpp"
#include "core/json_reader.hpp"
#include "storage/data_dir.hpp"

namespace zorvik::ai {

namespace {

namespace record = core::record;
using core::json_reader::fault;
using core::json_reader::invalid_type_text;
using nlohmann::json;

constexpr std::size_t kMaxMessages = 200;
constexpr std::size_t kMaxContentBytes = 2'000'000;
constexpr std::uint32_t kRoleOutputLimit = 32000;
// The values of the request's array form; any after them are not read.
constexpr std::size_t kRequestValues = 10;

// The kind is tested first, so a number or an object is reported as a wrong type and read_word
// gets only strings.
record::Read<AiRole> read_ai_role(const json& value) {
  if (!value.is_string()) {
    return fault(invalid_type_text(value, "enum AiRole"));
  }
  return record::read_word<AiRole>(value);
}

}  // namespace

const core::record::Table& LlmMessage::fields() {
  // The order of the entries is also the order of the array form, so swapping them would change
  // what [role, content] means.
  static constexpr record::Field kFields[] = {
      record::required<&LlmMessage::role, &read_chat_role>("role"),
      record::required<&LlmMessage::content>("content"),
  };
  static constexpr record::Table kTable{"LlmMessage", kFields, record::Form::object_or_list};
  return kTable;
}

const core::record::Table& LlmRequest::fields() {
  // In the array form a value's place decides its field, so an entry inserted in the middle would
  // shift the meaning of those after it.
  static constexpr record::Field kFields[] = {
      record::optional<&LlmRequest::system>("system"),
      record::required<&LlmRequest::messages>("messages"),
      record::optional<&LlmRequest::max_tokens>("maxTokens"),
      record::defaulted<&LlmRequest::json>("json"),
      record::optional<&LlmRequest::model>("model"),
      record::optional<&LlmRequest::role, &read_ai_role>("role"),
      record::optional<&LlmRequest::effort>("effort"),
      record::optional<&LlmRequest::cache>("cache"),
      record::optional<&LlmRequest::max_mc>("maxMc"),
      record::defaulted<&LlmRequest::images, &record::list_of<std::string, &record::read_path>>(
          "images"),
  };
  // Ties the constant to the table. If a field were added without raising it, decode_llm_request
  // would cut the new value off the array form.
  static_assert(std::size(kFields) == kRequestValues);
  static constexpr record::Table kTable{"LlmRequest", kFields, record::Form::object_or_list};
  return kTable;
}

const core::record::Table& LlmResult::fields() {
  static constexpr record::Field kFields[] = {
      record::written<&LlmResult::text>("text"),
      record::written<&LlmResult::provider>("provider"),
      record::written<&LlmResult::model>("model"),
      record::written<&LlmResult::input_tokens>("inputTokens"),
      record::written<&LlmResult::output_tokens>("outputTokens"),
      record::written<&LlmResult::stop_reason>("stopReason"),
      record::written<&LlmResult::truncated>("truncated"),
      record::written<&LlmResult::charged_mc>("chargedMc"),
      record::written<&LlmResult::budget_left_mc>("budgetLeftMc"),
  };
  static constexpr record::Table kTable{"LlmResult", kFields};
  return kTable;
}

// The two layers differ: the outer error means a bad value, the inner empty optional means no
// role. Null is handled first because read_ai_role would reject it as a non-string.
std::expected<std::optional<AiRole>, std::string> ai_role_from_json(const json& value) {
  if (value.is_null()) {
    return std::optional<AiRole>();
  }
  auto role = record::message_of(read_ai_role(value));
  if (!role) {
    return std::unexpected(std::move(role.error()));
  }
  return std::optional<AiRole>(*role);
}

std::expected<LlmRequest, std::string> decode_llm_request(const json& value) {
  // An array of 12 values is copied without its last two before reading. Shorter arrays and
  // objects go to the reader as they are.
  if (value.is_array() && value.size() > kRequestValues) {
    const json head(value.begin(), value.begin() + static_cast<std::ptrdiff_t>(kRequestValues));
    return record::message_of(record::read<LlmRequest>(head));
  }
  return record::message_of(record::read<LlmRequest>(value));
}

// The order matters: `front()` below needs a non-empty list, and the first broken rule decides the
// error. Both limits are inclusive, so exactly 200 messages pass.
std::optional<aicore::AiErrorKind> validate_llm_request(const LlmRequest& request) {
  if (request.messages.empty()) {
    return aicore::invalid_request_kind(aicore::texts::kNoMessages);
  }
  if (request.messages.size() > kMaxMessages) {
    return aicore::invalid_request_kind(aicore::texts::kTooManyMessages);
  }
  if (request.messages.front().role != ChatRole::user) {
    return aicore::invalid_request_kind(aicore::texts::kUserFirst);
  }
  // Counts bytes, not characters, over the system text and all messages. A Thai letter takes three
  // bytes in UTF-8, so 2,000,000 bytes hold about 666,000 of them. Pictures are not counted.
  std::size_t bytes = request.system ? request.system->size() : 0;
  for (const auto& message : request.messages) {
    bytes += message.content.size();
  }
  if (bytes > kMaxContentBytes) {
    return aicore::invalid_request_kind(aicore::texts::kTooLarge);
  }
  // One blank message anywhere refuses the whole request, with its own error kind.
  for (const auto& message : request.messages) {
    if (core::is_blank(message.content)) {
      return aicore::empty_message_kind();
    }
  }
  return std::nullopt;
}

aicore::AiSource call_source(const aicore::AiConfig& config) {
  return active_source(config);
}

std::string choose_call_model(const aicore::AiConfig& config, const LlmRequest& request) {
  const aicore::AiSource source = call_source(config);
  // The request's own model counts only in this one case; any other name in it is ignored here and
  // the settings decide.
  if (config.mode == aicore::AiMode::rorov && request.model &&
      core::trim_unicode(*request.model) == aicore::kRorovOnlyModel) {
    return std::string(aicore::kRorovOnlyModel);
  }
  return role_model_or_default(config.role_models, source, request.role.value_or(AiRole::main));
}

void apply_role_defaults(const aicore::AiConfig& config, LlmRequest& request) {
  // An absent role is unequal to both values, so a request without a role also leaves here.
  if (request.role != AiRole::reason && request.role != AiRole::animation) {
    return;
  }
  const aicore::AiSource source = call_source(config);
  // A non-blank effort is kept as it is, even an unknown word; thinking_level, for one, ignores
  // words it doesn't know.
  const bool effort_missing = !request.effort || core::is_blank(*request.effort);
  if (effort_missing) {
    // Animation has a fixed default, while reason takes the effort set for its source.
    request.effort = request.role == AiRole::animation
                         ? std::string("medium")
                         : std::string(aicore::reason_effort_id(
                               role_effort_or_default(config.role_models, source)));
  }
  // This overwrites a limit the caller gave: a request for 4000 leaves with 32000, but keeps 4000
  // when the source is rorov.
  if (source != aicore::AiSource::rorov) {
    request.max_tokens = kRoleOutputLimit;
  }
}

aicore::AiKindResult<void> attach_request_images(LlmRequest& request) {
  // Leaving before the projects root is looked up keeps calls without pictures from failing over
  // that folder.
  if (request.images.empty()) {
    return {};
  }
  auto root = storage::projects_root();
  if (!root) {
    return std::unexpected(aicore::AiErrorKind::internal(root.error()));
  }
  // The pictures are loaded into a local first and moved into the request only after success, so a
  // failure can't leave a partial list behind.
  auto loaded = load_image_attachments(request.images, *root);
  if (!loaded) {
    return std::unexpected(std::move(loaded.error()));
  }
  request.loaded_images = std::move(*loaded);
  return {};
}

// In JSON mode "Be brief." becomes "Be brief.", an empty line and the instruction. A system text
// that isn't blank is passed on untrimmed.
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
