/*
 * Turns the saved AI settings from JSON into an AiConfig and back. Decoding starts from the
 * defaults, lets each top-level member replace its own field if it reads cleanly, and then runs
 * normalise, which moves older fields into `role_models` and drops values that no longer make
 * sense. Decoding reports no error: unreadable bytes simply give the normalised defaults. Encoding
 * writes the config as it stands, with members in a fixed order. Both directions take their ids
 * from the same tables, so what is written can be read again.
 */
#include "ai/ai_settings.hpp"

#include "ai/ai_error.hpp"
#include "core/app_error.hpp"
#include "core/json.hpp"
#include "core/json_reader.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <limits>

namespace zorvik::ai {
namespace {

using Json = nlohmann::ordered_json;  // the file as written: members in a fixed order
using Value = nlohmann::json;         // the file as read

// The match is exact and respects case; trimming, where it is wanted, is done by the caller.
template <typename Enum, std::size_t N>
std::optional<Enum> find_id(std::string_view text,
                            const std::array<std::pair<Enum, std::string_view>, N>& table) {
  for (const auto& [value, id] : table) {
    if (id == text) {
      return value;
    }
  }
  return std::nullopt;
}

template <typename Enum, std::size_t N>
std::string_view id_of(Enum value, const std::array<std::pair<Enum, std::string_view>, N>& table) {
  for (const auto& [entry, id] : table) {
    if (entry == value) {
      return id;
    }
  }
  return table.front().second;  // unreachable for a valid enumerator
}

// An enumerator missing from this table would be written as "rorov" by id_of's fallback and could
// not be read back. The ids of the three brain providers have to equal those in kProviderIds,
// because normalise uses a provider's id directly as a source id.
constexpr std::array<std::pair<AiSource, std::string_view>, 6> kSourceIds = {{
    {AiSource::rorov, "rorov"},
    {AiSource::anthropic, "anthropic"},
    {AiSource::openai, "openai"},
    {AiSource::gemini, "gemini"},
    {AiSource::local_claude, "local-claude"},
    {AiSource::local_codex, "local-codex"},
}};
constexpr std::array<std::pair<AiMode, std::string_view>, 3> kModeIds = {{
    {AiMode::rorov, "rorov"},
    {AiMode::custom, "custom"},
    {AiMode::local, "local"},
}};
constexpr std::array<std::pair<KeyProvider, std::string_view>, 6> kProviderIds = {{
    {KeyProvider::anthropic, "anthropic"},
    {KeyProvider::openai, "openai"},
    {KeyProvider::gemini, "gemini"},
    {KeyProvider::elevenlabs, "elevenlabs"},
    {KeyProvider::pexels, "pexels"},
    {KeyProvider::pixabay, "pixabay"},
}};
constexpr std::array<std::pair<LocalTool, std::string_view>, 2> kToolIds = {{
    {LocalTool::claude, "claude"},
    {LocalTool::codex, "codex"},
}};
constexpr std::array<std::pair<ReasonEffort, std::string_view>, 3> kEffortIds = {{
    {ReasonEffort::medium, "medium"},
    {ReasonEffort::high, "high"},
    {ReasonEffort::xhigh, "xhigh"},
}};

// Each reader below decodes one member strictly: it answers false, and leaves its target alone,
// when the value has the wrong type or names an unknown id. Members are independent, so reading
// them one at a time and keeping those that decode is the same as trying ever larger sets of
// members: one bad value costs exactly the top-level member that holds it.

// Sets `target` from a value the record's reader accepted; answers whether it did.
template <typename T>
bool take(core::json_reader::Read<T> read, T& target) {
  if (!read) {
    return false;
  }
  target = std::move(*read);
  return true;
}

// Refuses a value that is not a string as well as an unknown id, and in both cases `target` keeps
// what it had.
template <typename Enum, std::size_t N>
bool read_enum(const Value& value, Enum& target,
               const std::array<std::pair<Enum, std::string_view>, N>& table) {
  const auto text = core::json_reader::read_string(value);
  const auto found = text ? find_id(*text, table) : std::nullopt;
  if (!found) {
    return false;
  }
  target = *found;
  return true;
}

// Negative, fractional or not a number is refused.
bool read_version(const Value& value, std::uint32_t& target) {
  return take(core::json_reader::read_unsigned<std::uint32_t>(value, "u32"), target);
}

bool read_flag(const Value& value, bool& target) {
  return take(core::json_reader::read_bool(value), target);
}

// All or nothing: `{"openai":"a","gemini":5}` is refused whole, and "a" is not kept either. The
// map is built aside so that a failure halfway leaves `target` as it was.
bool read_text_map(const Value& value, std::map<std::string, std::string>& target) {
  if (!value.is_object()) {
    return false;
  }
  std::map<std::string, std::string> out;
  for (const auto& [key, member] : value.items()) {
    // `out[key]` creates the entry before the value is read. That is harmless on failure, because
    // the whole of `out` is then thrown away.
    if (!take(core::json_reader::read_string(member), out[key])) {
      return false;
    }
  }
  target = std::move(out);
  return true;
}

// A string, or null for unset.
bool read_optional_text(const Value& value, std::optional<std::string>& target) {
  if (value.is_null()) {
    target.reset();
    return true;
  }
  std::string text;
  if (!take(core::json_reader::read_string(value), text)) {
    return false;
  }
  target = std::move(text);
  return true;
}

// Any value: a string that trims to an effort id sets it, everything else reads as unset, so a
// stray effort never costs the other choices.
std::optional<ReasonEffort> read_effort(const Value& value) {
  const auto text = core::json_reader::read_string(value);
  return text ? parse_reason_effort(*text) : std::nullopt;
}

// Unknown keys are skipped, but a known key with a bad value refuses the whole entry. `effort` is
// the exception: it has no failing case and just becomes unset.
bool read_role_models(const Value& value, RoleModels& target) {
  if (!value.is_object()) {
    return false;
  }
  RoleModels out;
  for (const auto& [key, member] : value.items()) {
    bool ok = true;
    if (key == "main") {
      ok = read_optional_text(member, out.main);
    } else if (key == "fast") {
      ok = read_optional_text(member, out.fast);
    } else if (key == "reason") {
      ok = read_optional_text(member, out.reason);
    } else if (key == "effort") {
      out.effort = read_effort(member);
    } else if (key == "animation") {
      ok = read_optional_text(member, out.animation);
    } else if (key == "same") {
      ok = read_flag(member, out.same);
    }
    if (!ok) {
      return false;
    }
  }
  target = std::move(out);
  return true;
}

// One bad entry refuses the map, so `{"openai":{"main":"a"},"gemini":{"main":5}}` loses the
// choices for openai too.
bool read_role_map(const Value& value, std::map<std::string, RoleModels>& target) {
  if (!value.is_object()) {
    return false;
  }
  std::map<std::string, RoleModels> out;
  for (const auto& [key, entry] : value.items()) {
    if (!read_role_models(entry, out[key])) {
      return false;
    }
  }
  target = std::move(out);
  return true;
}

// Null clears the endpoints, while an object replaces them as a whole: an address it does not name
// ends up unset, not kept from before. Whether an address is usable is judged later, in normalise.
bool read_endpoints(const Value& value, std::optional<RorovEndpoints>& target) {
  if (value.is_null()) {
    target.reset();
    return true;
  }
  if (!value.is_object()) {
    return false;
  }
  RorovEndpoints out;
  for (const auto& [key, member] : value.items()) {
    bool ok = true;
    if (key == "accountApi") {
      ok = read_optional_text(member, out.account_api);
    } else if (key == "relay") {
      ok = read_optional_text(member, out.relay);
    }
    if (!ok) {
      return false;
    }
  }
  target = std::move(out);
  return true;
}

// Members with other names are ignored.
void read_member(AiConfig& config, const std::string& key, const Value& value) {
  if (key == "version") {
    read_version(value, config.version);
  } else if (key == "mode") {
    read_enum(value, config.mode, kModeIds);
  } else if (key == "modeChosen") {
    read_flag(value, config.mode_chosen);
  } else if (key == "brain") {
    read_enum(value, config.brain, kProviderIds);
  } else if (key == "models") {
    read_text_map(value, config.models);
  } else if (key == "localBrain") {
    read_enum(value, config.local_brain, kToolIds);
  } else if (key == "localModels") {
    read_text_map(value, config.local_models);
  } else if (key == "roleModels") {
    read_role_map(value, config.role_models);
  } else if (key == "rorovEndpoints") {
    read_endpoints(value, config.rorov_endpoints);
  }
}

// A saved name trimmed, or unset when the trimmed name is not a valid model name.
void clean_model_name(std::optional<std::string>& name) {
  if (!name) {
    return;
  }
  std::string trimmed = core::trim_unicode(*name);
  if (is_valid_model_name(trimmed)) {
    *name = std::move(trimmed);
  } else {
    name.reset();
  }
}

// Makes an older single model name the `main` model of a source. A `main` that is already set wins
// over it.
void migrate_legacy(AiConfig& config, const std::string& source_id, const std::string& name) {
  std::string trimmed = core::trim_unicode(name);
  // Tested before the map is touched, because the `[]` below would otherwise create an entry for a
  // name that is then not used.
  if (!is_valid_model_name(trimmed)) {
    return;
  }
  RoleModels& entry = config.role_models[source_id];
  if (!entry.main) {
    entry.main = std::move(trimmed);
  }
}

// Brings a config just read into the one shape the rest of the program sees. The order matters:
// older names move first, so that they pass the same cleaning as the newer ones, and empty entries
// go only after the cleaning that may empty them.
void normalise(AiConfig& config) {
  // Providers such as "pexels" have a valid id but no AI source, so read_enum accepts them as
  // `brain` and this puts the default back.
  if (!is_brain_provider(config.brain)) {
    config.brain = KeyProvider::anthropic;
  }

  // The key serves as source id unchanged, for example "openai". Keys of providers that cannot be
  // the brain are passed over.
  for (const auto& [key, name] : config.models) {
    const auto provider = parse_key_provider(key);
    if (provider && is_brain_provider(*provider)) {
      migrate_legacy(config, key, name);
    }
  }
  for (const auto& [key, name] : config.local_models) {
    if (const auto tool = local_tool_from_id(key)) {
      // Tools and sources are named differently: the key "claude" has to become "local-claude"
      // before it can serve as source id.
      migrate_legacy(config, std::string(ai_source_id(source_of_local_tool(*tool))), name);
    }
  }
  // Their content now lives in `role_models`, so a later save or read does not move it a second
  // time.
  config.models.clear();
  config.local_models.clear();

  // Entries for unknown sources go before the cleaning, so the loop below meets only known ids.
  std::erase_if(config.role_models,
                [](const auto& entry) { return !ai_source_from_id(entry.first).has_value(); });
  for (auto& [source_id, entry] : config.role_models) {
    for (auto* name : {&entry.main, &entry.fast, &entry.reason, &entry.animation}) {
      clean_model_name(*name);
      // The "rorov" source accepts a single model name, so any other choice, in any of the four
      // slots, is unset.
      if (source_id == ai_source_id(AiSource::rorov) && *name && **name != kRorovOnlyModel) {
        name->reset();
      }
    }
  }
  remove_empty_role_entries(config);

  if (config.rorov_endpoints) {
    for (auto* address : {&config.rorov_endpoints->account_api, &config.rorov_endpoints->relay}) {
      if (!*address) {
        continue;
      }
      // What is kept is the text the validator answers, not the text from the file. An address
      // that fails is unset without affecting the other one.
      auto valid = validate_endpoint_url(**address);
      if (valid) {
        *address = std::move(*valid);
      } else {
        address->reset();
      }
    }
    // An object with neither address means the same as none, and resetting it keeps an empty
    // `rorovEndpoints` out of the saved file.
    if (!config.rorov_endpoints->account_api && !config.rorov_endpoints->relay) {
      config.rorov_endpoints.reset();
    }
  }

  // Whatever number the file gave, the config now has the shape of version 2, and that is what the
  // next save writes.
  config.version = 2;
}

}  // namespace

std::string_view ai_source_id(AiSource source) {
  return id_of(source, kSourceIds);
}
std::string_view ai_mode_id(AiMode mode) {
  return id_of(mode, kModeIds);
}
std::string_view key_provider_id(KeyProvider provider) {
  return id_of(provider, kProviderIds);
}
std::string_view local_tool_id(LocalTool tool) {
  return id_of(tool, kToolIds);
}
std::string_view reason_effort_id(ReasonEffort effort) {
  return id_of(effort, kEffortIds);
}

std::optional<AiSource> ai_source_from_id(std::string_view text) {
  return find_id(text, kSourceIds);
}
std::optional<AiMode> ai_mode_from_id(std::string_view text) {
  return find_id(text, kModeIds);
}
std::optional<KeyProvider> parse_key_provider(std::string_view text) {
  return find_id(text, kProviderIds);
}
std::optional<LocalTool> local_tool_from_id(std::string_view text) {
  return find_id(text, kToolIds);
}
// Like local_tool_from_id, but with a text for the user that contains the unknown name.
std::expected<LocalTool, std::string> parse_local_tool(std::string_view text) {
  if (const auto tool = local_tool_from_id(text)) {
    return *tool;
  }
  return std::unexpected(fmt::format(texts::kUnknownTool, text));
}
std::optional<ReasonEffort> parse_reason_effort(std::string_view text) {
  // The trimmed string is a temporary that lives to the end of this statement. The view into it
  // does not outlast it, because find_id answers an enumerator and no view. So " high " gives
  // `high`.
  return find_id(std::string_view(core::trim_unicode(text)), kEffortIds);
}

// A provider can be the brain exactly when it has an AI source, so source_of_provider is the one
// place to change.
bool is_brain_provider(KeyProvider provider) {
  return source_of_provider(provider).has_value();
}

std::optional<AiSource> source_of_provider(KeyProvider provider) {
  // Every enumerator is listed and there is no `default`, so a compiler that warns about unhandled
  // cases points here when a provider is added.
  switch (provider) {
    case KeyProvider::anthropic:
      return AiSource::anthropic;
    case KeyProvider::openai:
      return AiSource::openai;
    case KeyProvider::gemini:
      return AiSource::gemini;
    case KeyProvider::elevenlabs:
    case KeyProvider::pexels:
    case KeyProvider::pixabay:
      break;
  }
  return std::nullopt;
}

AiSource source_of_local_tool(LocalTool tool) {
  return tool == LocalTool::codex ? AiSource::local_codex : AiSource::local_claude;
}

bool RoleModels::is_empty() const {
  // `same` counts as a choice, so an entry with nothing but `same` set to true is not empty and is
  // kept.
  return !main && !fast && !reason && !animation && !effort && !same;
}

// The length is in bytes: 128 pass and 129 do not. "llama3:8b" is valid, while "-m" is refused for
// its leading dash and "a/b" for its slash. Spaces are refused as well, so callers trim first.
bool is_valid_model_name(std::string_view text) {
  if (core::is_blank(text) || text.size() > 128 || text.starts_with('-')) {
    return false;
  }
  for (const char c : text) {
    const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                         (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == ':';
    if (!allowed) {
      return false;
    }
  }
  return true;
}

// Used by normalise, and of use after any edit of `role_models`, because encode_ai_settings writes
// an empty entry as `{}` instead of leaving it out.
void remove_empty_role_entries(AiConfig& config) {
  std::erase_if(config.role_models, [](const auto& entry) { return entry.second.is_empty(); });
}

// Accepts any bytes. Damaged text and JSON that is not an object both skip the loop, and normalise
// runs in every case, so callers always get a config in its final shape.
AiConfig decode_ai_settings(std::string_view bytes) {
  AiConfig config;
  // A byte-order mark is not part of the format: such a file reads as the defaults.
  const auto parsed = core::parse_json(bytes, {.refuse_duplicate_keys = false, .refuse_bom = true});
  if (parsed && parsed->is_object()) {
    for (const auto& [key, value] : parsed->items()) {
      read_member(config, key, value);
    }
  }
  normalise(config);
  return config;
}

// Unset choices and false flags are left out, while `roleModels` is written even when it is empty.
// `models` and `local_models` are not written at all, so names still held there are lost unless
// normalise has moved them. Nothing is validated here.
std::string encode_ai_settings(const AiConfig& config) {
  Json out = Json::object();
  out["version"] = config.version;
  out["mode"] = ai_mode_id(config.mode);
  if (config.mode_chosen) {
    out["modeChosen"] = true;
  }
  out["brain"] = key_provider_id(config.brain);
  out["localBrain"] = local_tool_id(config.local_brain);
  Json roles = Json::object();
  for (const auto& [source_id, entry] : config.role_models) {  // std::map: byte order of ids
    Json item = Json::object();
    if (entry.main)
      item["main"] = *entry.main;
    if (entry.fast)
      item["fast"] = *entry.fast;
    if (entry.reason)
      item["reason"] = *entry.reason;
    if (entry.effort)
      item["effort"] = reason_effort_id(*entry.effort);
    if (entry.animation)
      item["animation"] = *entry.animation;
    if (entry.same)
      item["same"] = true;
    roles[source_id] = std::move(item);
  }
  out["roleModels"] = std::move(roles);
  if (config.rorov_endpoints) {
    Json endpoints = Json::object();
    if (config.rorov_endpoints->account_api) {
      endpoints["accountApi"] = *config.rorov_endpoints->account_api;
    }
    if (config.rorov_endpoints->relay) {
      endpoints["relay"] = *config.rorov_endpoints->relay;
    }
    out["rorovEndpoints"] = std::move(endpoints);
  }
  // Every text here came out of a JSON parse or a fixed id, so it is valid UTF-8; replacing
  // keeps the writer total all the same.
  return out.dump(2, ' ', false, Json::error_handler_t::replace);
}

}  // namespace zorvik::ai
