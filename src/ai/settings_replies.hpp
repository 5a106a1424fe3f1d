// The JSON replies of the AI settings commands, built from a loaded record: the status of the
// settings screen and the model choices of every source.
#pragma once

#include "ai/ai_settings.hpp"

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <optional>
#include <string>

namespace zorvik::ai {

// The stored secret under a key-store entry name; none when absent or unreadable.
using SecretLookup = std::function<std::optional<std::string>(std::string_view entry_name)>;

// Reads through the process's credential store; a failure counts as absent.
std::optional<std::string> lookup_keychain_secret(std::string_view entry_name);

// "key." + the provider id.
std::string provider_key_name(KeyProvider provider);

// The last 4 characters of the trimmed key when it has 12 or more; none otherwise.
std::optional<std::string> key_hint(std::string_view key);

struct AiStatusFacts {
  bool rorov_signed_in = false;
};

// {mode, modeChosen, brain, providers[6], rorov, customReady, localBrain, localModels}.
nlohmann::ordered_json ai_status_json(const AiConfig& config, const SecretLookup& secrets,
                                      const AiStatusFacts& facts);

// {active, sources{<id>: {main, fast, reason, reasonEffort, animation, same, default…}}}.
nlohmann::ordered_json ai_models_json(const AiConfig& config);

}  // namespace zorvik::ai
