// The replies of the AI settings commands, built from a loaded record: the status of the
// settings screen and the model choices of every source.
#pragma once

#include "aicore/ai_settings.hpp"
#include "core/record.hpp"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zorvik::ai {

// The stored secret under a key-store entry name; none when absent or unreadable.
using SecretLookup = std::function<std::optional<std::string>(std::string_view entry_name)>;

// Reads through the process's credential store; a failure counts as absent.
std::optional<std::string> lookup_keychain_secret(std::string_view entry_name);

// "key." + the provider id.
std::string provider_key_name(aicore::KeyProvider provider);

// The last 4 characters of the trimmed key when it has 12 or more; none otherwise.
std::optional<std::string> key_hint(std::string_view key);

struct AiStatusFacts {
  bool rorov_signed_in = false;
};

// What a provider's key is for on the settings screen: "brain", "voice", "broll".
enum class ProviderRole : std::uint8_t { brain = 1, voice, broll };
core::record::Words record_words(ProviderRole);

// One row of the settings screen's key list.
struct ProviderStatus {
  aicore::KeyProvider id = aicore::KeyProvider::anthropic;
  std::string label;  // the provider's display name
  ProviderRole role = ProviderRole::brain;
  bool has_key = false;
  std::optional<std::string> key_hint;  // the last characters of the key, or null
  bool is_optional = false;
  std::string key_name;
  std::optional<std::string> model;  // the main model of a brain provider, null for the others

  // {id, label, role, hasKey, keyHint, optional, keyName, model}.
  static const core::record::Table& fields();
};

// {available (always true), signedIn}.
struct RorovAvailability {
  bool signed_in = false;
  static const core::record::Table& fields();
};

// The main model of each local agent: {claude, codex}.
struct LocalModels {
  std::string claude;
  std::string codex;
  static const core::record::Table& fields();
};

struct AiStatus {
  aicore::AiMode mode = aicore::AiMode::rorov;
  bool mode_chosen = false;  // a mode was chosen, or Rorov addresses were saved
  aicore::KeyProvider brain = aicore::KeyProvider::anthropic;
  std::vector<ProviderStatus> providers;  // the six providers, in display order
  RorovAvailability rorov;
  bool custom_ready = false;  // the brain provider and ElevenLabs both have keys
  aicore::LocalTool local_brain = aicore::LocalTool::claude;
  LocalModels local_models;

  // {mode, modeChosen, brain, providers, rorov, customReady, localBrain, localModels}.
  static const core::record::Table& fields();
};

AiStatus ai_status_reply(const aicore::AiConfig& config, const SecretLookup& secrets,
                         const AiStatusFacts& facts);

// The effective model choices of one source, with its defaults.
struct SourceModels {
  std::string main;
  std::string fast;  // the main model while `same` is on
  std::string reason;
  aicore::ReasonEffort reason_effort = aicore::ReasonEffort::high;
  std::string animation;
  bool same = false;
  std::string default_main;
  std::string default_fast;
  std::string default_reason;
  std::string default_animation;

  static const core::record::Table& fields();
};

struct ModelSettings {
  aicore::AiSource active = aicore::AiSource::rorov;
  std::map<std::string, SourceModels> sources;  // by source id, in byte order

  // {active, sources{<id>: {main, fast, reason, reasonEffort, animation, same, default…}}}.
  static const core::record::Table& fields();
};

ModelSettings ai_models_reply(const aicore::AiConfig& config);

}  // namespace zorvik::ai
