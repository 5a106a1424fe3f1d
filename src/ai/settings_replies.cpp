#include "ai/settings_replies.hpp"

#include "ai/http/provider_facts.hpp"
#include "ai/model_choice.hpp"
#include "core/app_error.hpp"
#include "core/utf8.hpp"
#include "secrets/keychain.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace zorvik::ai {
namespace {

using Json = nlohmann::ordered_json;

constexpr std::size_t kKeyHintMinChars = 12;
constexpr std::size_t kKeyHintChars = 4;

// The label of each row is the provider's display name.
struct ProviderRow {
  KeyProvider provider;
  const char* role;
  bool optional;
};

constexpr ProviderRow kProviderRows[] = {
    {KeyProvider::anthropic, "brain", false}, {KeyProvider::openai, "brain", false},
    {KeyProvider::gemini, "brain", false},    {KeyProvider::elevenlabs, "voice", false},
    {KeyProvider::pexels, "broll", true},     {KeyProvider::pixabay, "broll", true},
};

// Byte offset of the code point that begins `count` code points before the end of valid UTF-8.
std::size_t offset_of_last_chars(std::string_view text, std::size_t count) {
  std::size_t pos = text.size();
  while (count > 0 && pos > 0) {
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
  return std::move(*found);
}

std::string provider_key_name(KeyProvider provider) {
  return "key." + std::string(key_provider_id(provider));
}

std::optional<std::string> key_hint(std::string_view key) {
  const std::string trimmed = core::trim_unicode(key);
  if (core::utf8_length(trimmed) < kKeyHintMinChars) {
    return std::nullopt;
  }
  return trimmed.substr(offset_of_last_chars(trimmed, kKeyHintChars));
}

Json ai_status_json(const AiConfig& config, const SecretLookup& secrets,
                    const AiStatusFacts& facts) {
  Json providers = Json::array();
  bool brain_has_key = false;
  bool voice_has_key = false;
  for (const ProviderRow& row : kProviderRows) {
    const std::string key_name = provider_key_name(row.provider);
    const std::optional<std::string> secret = secrets(key_name);
    Json item = Json::object();
    item["id"] = key_provider_id(row.provider);
    item["label"] = provider_facts(row.provider).display_name;
    item["role"] = row.role;
    item["hasKey"] = secret.has_value();
    const auto hint = secret ? key_hint(*secret) : std::nullopt;
    item["keyHint"] = hint ? Json(*hint) : Json(nullptr);
    item["optional"] = row.optional;
    item["keyName"] = key_name;
    if (const auto source = source_of_provider(row.provider)) {
      item["model"] = role_model_or_default(config.role_models, *source, AiRole::main);
    } else {
      item["model"] = nullptr;
    }
    providers.push_back(std::move(item));
    if (row.provider == config.brain && secret)
      brain_has_key = true;
    if (row.provider == KeyProvider::elevenlabs && secret)
      voice_has_key = true;
  }

  Json out = Json::object();
  out["mode"] = ai_mode_id(config.mode);
  out["modeChosen"] = config.mode_chosen || config.rorov_endpoints.has_value();
  out["brain"] = key_provider_id(config.brain);
  out["providers"] = std::move(providers);
  out["rorov"] = Json{{"available", true}, {"signedIn", facts.rorov_signed_in}};
  out["customReady"] = brain_has_key && voice_has_key;
  out["localBrain"] = local_tool_id(config.local_brain);
  out["localModels"] = Json{
      {"claude", role_model_or_default(config.role_models, AiSource::local_claude, AiRole::main)},
      {"codex", role_model_or_default(config.role_models, AiSource::local_codex, AiRole::main)}};
  return out;
}

Json ai_models_json(const AiConfig& config) {
  std::vector<AiSource> sources(kAllSources.begin(), kAllSources.end());
  std::ranges::sort(sources, {}, [](AiSource source) { return ai_source_id(source); });

  Json by_source = Json::object();
  for (const AiSource source : sources) {
    const auto found = config.role_models.find(std::string(ai_source_id(source)));
    const bool same = found != config.role_models.end() && found->second.same;
    const auto model = [&](AiRole role) {
      return role_model_or_default(config.role_models, source, role);
    };
    Json item = Json::object();
    item["main"] = model(AiRole::main);
    item["fast"] = model(AiRole::fast);
    item["reason"] = model(AiRole::reason);
    item["reasonEffort"] = reason_effort_id(role_effort_or_default(config.role_models, source));
    item["animation"] = model(AiRole::animation);
    item["same"] = same;
    item["defaultMain"] = default_model(source, AiRole::main);
    item["defaultFast"] = default_model(source, AiRole::fast);
    item["defaultReason"] = default_model(source, AiRole::reason);
    item["defaultAnimation"] = default_model(source, AiRole::animation);
    by_source[std::string(ai_source_id(source))] = std::move(item);
  }
  Json out = Json::object();
  out["active"] = ai_source_id(active_source(config));
  out["sources"] = std::move(by_source);
  return out;
}

}  // namespace zorvik::ai
