/*
 * Builds the reply structs of the AI settings screen from a loaded config and describes each
 * struct's written fields in a static table. `ai_status_reply` walks `kProviderRows` once, asks
 * the caller's lookup for each key and derives the readiness flag from the answers.
 * `ai_models_reply` walks the sources and pairs the models in effect with their defaults. Both
 * only read the config and keep no state between calls, and a reply carries at most the short
 * result of `key_hint`, not the whole secret.
 */
#include "ai/settings_replies.hpp"

#include "ai/model_choice.hpp"
#include "aicore/provider_facts.hpp"
#include "core/app_error.hpp"
#include "core/utf8.hpp"
#include "secrets/keychain.hpp"

#include <array>

namespace zorvik::ai {
namespace {

namespace record = core::record;

// With exactly 12 characters, the 4 shown leave 8 hidden; lowering this minimum would expose a
// larger share of short keys.
constexpr std::size_t kKeyHintMinChars = 12;
constexpr std::size_t kKeyHintChars = 4;

// Listed in the order of the `ProviderRole` values, so a new role needs its word at the matching
// position.
constexpr std::array<std::string_view, 3> kProviderRoleIds = {"brain", "voice", "broll"};

// The label of each row is the provider's display name.
struct ProviderRow {
  aicore::KeyProvider provider;
  ProviderRole role;
  bool optional;
};

// `ai_status_reply` emits its rows in this order, so moving a line here reorders the key list of
// the reply.
constexpr ProviderRow kProviderRows[] = {
    {aicore::KeyProvider::anthropic, ProviderRole::brain, false},
    {aicore::KeyProvider::openai, ProviderRole::brain, false},
    {aicore::KeyProvider::gemini, ProviderRole::brain, false},
    {aicore::KeyProvider::elevenlabs, ProviderRole::voice, false},
    {aicore::KeyProvider::pexels, ProviderRole::broll, true},
    {aicore::KeyProvider::pixabay, ProviderRole::broll, true},
};

// Backs the computed `available` field, which has no stored member; the parameter only gives it
// the signature the field table is handed.
bool always_available(const RorovAvailability&) {
  return true;
}

// Byte offset of the code point that begins `count` code points before the end of valid UTF-8.
std::size_t offset_of_last_chars(std::string_view text, std::size_t count) {
  std::size_t pos = text.size();
  while (count > 0 && pos > 0) {
    // Steps back first because `pos` starts one past the last byte. Bytes of the form 10xxxxxx
    // continue a character and aren't counted: in "aé" (61 C3 A9) with a count of 1, A9 is passed
    // over, C3 is counted, and the result is 1. Text with fewer characters than asked for ends at
    // 0.
    --pos;
    if ((static_cast<unsigned char>(text[pos]) & 0xC0) != 0x80) {
      --count;
    }
  }
  return pos;
}

}  // namespace

std::optional<std::string> lookup_keychain_secret(std::string_view entry_name) {
  auto found = secrets::keychain_get(entry_name);
  if (!found) {
    return std::nullopt;
  }
  // `*found` is not a plain local variable, so without the move this return would copy the secret.
  return std::move(*found);
}

std::string provider_key_name(aicore::KeyProvider provider) {
  return "key." + std::string(aicore::key_provider_id(provider));
}

std::optional<std::string> key_hint(std::string_view key) {
  const std::string trimmed = core::trim_unicode(key);
  // Measured after trimming, so 11 characters with a pasted line break around them still give no
  // hint.
  if (core::utf8_length(trimmed) < kKeyHintMinChars) {
    return std::nullopt;
  }
  // The offset belongs to `trimmed`; applied to `key`, it would be wrong whenever leading space
  // was removed.
  return trimmed.substr(offset_of_last_chars(trimmed, kKeyHintChars));
}

core::record::Words record_words(ProviderRole) {
  // The 1 is the value of `ProviderRole::brain`, the first enumerator, which pairs it with "brain"
  // at index 0.
  return {kProviderRoleIds, 1};
}

const core::record::Table& ProviderStatus::fields() {
  static constexpr record::Field kFields[] = {
      record::written<&ProviderStatus::id>("id"),
      record::written<&ProviderStatus::label>("label"),
      record::written<&ProviderStatus::role>("role"),
      record::written<&ProviderStatus::has_key>("hasKey"),
      record::written<&ProviderStatus::key_hint>("keyHint"),
      record::written<&ProviderStatus::is_optional>("optional"),
      record::written<&ProviderStatus::key_name>("keyName"),
      record::written<&ProviderStatus::model>("model"),
  };
  // Static storage keeps the returned reference valid after the call; the other `fields()` methods
  // rely on the same.
  static constexpr record::Table kTable{"ProviderStatus", kFields};
  return kTable;
}

const core::record::Table& RorovAvailability::fields() {
  static constexpr record::Field kFields[] = {
      record::computed<&always_available>("available"),
      record::written<&RorovAvailability::signed_in>("signedIn"),
  };
  static constexpr record::Table kTable{"RorovAvailability", kFields};
  return kTable;
}

const core::record::Table& LocalModels::fields() {
  static constexpr record::Field kFields[] = {
      record::written<&LocalModels::claude>("claude"),
      record::written<&LocalModels::codex>("codex"),
  };
  static constexpr record::Table kTable{"LocalModels", kFields};
  return kTable;
}

const core::record::Table& AiStatus::fields() {
  static constexpr record::Field kFields[] = {
      record::written<&AiStatus::mode>("mode"),
      record::written<&AiStatus::mode_chosen>("modeChosen"),
      record::written<&AiStatus::brain>("brain"),
      record::written<&AiStatus::providers>("providers"),
      record::written<&AiStatus::rorov>("rorov"),
      record::written<&AiStatus::custom_ready>("customReady"),
      record::written<&AiStatus::local_brain>("localBrain"),
      record::written<&AiStatus::local_models>("localModels"),
  };
  static constexpr record::Table kTable{"AiStatus", kFields};
  return kTable;
}

const core::record::Table& SourceModels::fields() {
  static constexpr record::Field kFields[] = {
      record::written<&SourceModels::main>("main"),
      record::written<&SourceModels::fast>("fast"),
      record::written<&SourceModels::reason>("reason"),
      record::written<&SourceModels::reason_effort>("reasonEffort"),
      record::written<&SourceModels::animation>("animation"),
      record::written<&SourceModels::same>("same"),
      record::written<&SourceModels::default_main>("defaultMain"),
      record::written<&SourceModels::default_fast>("defaultFast"),
      record::written<&SourceModels::default_reason>("defaultReason"),
      record::written<&SourceModels::default_animation>("defaultAnimation"),
  };
  static constexpr record::Table kTable{"SourceModels", kFields};
  return kTable;
}

const core::record::Table& ModelSettings::fields() {
  static constexpr record::Field kFields[] = {
      record::written<&ModelSettings::active>("active"),
      record::written<&ModelSettings::sources>("sources"),
  };
  static constexpr record::Table kTable{"ModelSettings", kFields};
  return kTable;
}

AiStatus ai_status_reply(const aicore::AiConfig& config, const SecretLookup& secrets,
                         const AiStatusFacts& facts) {
  AiStatus status;
  bool brain_has_key = false;
  bool voice_has_key = false;
  for (const ProviderRow& row : kProviderRows) {
    std::string key_name = provider_key_name(row.provider);
    // Looked up before `key_name` is moved into the row below; the other order would ask for a
    // moved-from name.
    const std::optional<std::string> secret = secrets(key_name);
    std::optional<std::string> model;
    // Providers that map to no model source keep an empty `model`, which sets them apart from a
    // brain provider using its default.
    if (const auto source = aicore::source_of_provider(row.provider)) {
      model = role_model_or_default(config.role_models, *source, AiRole::main);
    }
    // `has_key` and `key_hint` can differ: a stored key of 8 characters gives true with no hint,
    // so a missing hint doesn't mean a missing key.
    status.providers.push_back(ProviderStatus{
        .id = row.provider,
        .label = std::string(aicore::provider_facts(row.provider).display_name),
        .role = row.role,
        .has_key = secret.has_value(),
        .key_hint = secret ? key_hint(*secret) : std::nullopt,
        .is_optional = row.optional,
        .key_name = std::move(key_name),
        .model = std::move(model),
    });
    // Only the chosen brain counts. With `openai` chosen and a key stored just for `anthropic`,
    // this stays false and so does `custom_ready`.
    if (row.provider == config.brain && secret)
      brain_has_key = true;
    if (row.provider == aicore::KeyProvider::elevenlabs && secret)
      voice_has_key = true;
  }
  status.mode = config.mode;
  // Saved endpoints count as a choice even when `mode_chosen` was not set.
  status.mode_chosen = config.mode_chosen || config.rorov_endpoints.has_value();
  status.brain = config.brain;
  status.rorov.signed_in = facts.rorov_signed_in;
  status.custom_ready = brain_has_key && voice_has_key;
  status.local_brain = config.local_brain;
  // Filled by position, `claude` then `codex`. Both are strings, so swapped lines would still
  // compile and report the wrong models.
  status.local_models = LocalModels{
      role_model_or_default(config.role_models, aicore::AiSource::local_claude, AiRole::main),
      role_model_or_default(config.role_models, aicore::AiSource::local_codex, AiRole::main)};
  return status;
}

ModelSettings ai_models_reply(const aicore::AiConfig& config) {
  ModelSettings out;
  out.active = active_source(config);
  for (const aicore::AiSource source : aicore::kAllSources) {
    // Needed only for the `same` flag; a source with no saved entry reports false while its models
    // come from the defaults.
    const auto found = config.role_models.find(std::string(aicore::ai_source_id(source)));
    const auto model = [&](AiRole role) {
      return role_model_or_default(config.role_models, source, role);
    };
    const auto fallback = [&](AiRole role) { return std::string(default_model(source, role)); };
    // Effective and default models travel together, so the receiver can tell a changed choice from
    // an untouched one without its own list of defaults.
    out.sources[std::string(aicore::ai_source_id(source))] = SourceModels{
        .main = model(AiRole::main),
        .fast = model(AiRole::fast),
        .reason = model(AiRole::reason),
        .reason_effort = role_effort_or_default(config.role_models, source),
        .animation = model(AiRole::animation),
        .same = found != config.role_models.end() && found->second.same,
        .default_main = fallback(AiRole::main),
        .default_fast = fallback(AiRole::fast),
        .default_reason = fallback(AiRole::reason),
        .default_animation = fallback(AiRole::animation),
    };
  }
  return out;
}

}  // namespace zorvik::ai
