// The changes the settings commands make. Each is one read-modify-write of `ai-settings.json`
// under the settings lock (`update_ai_settings`) and answers the record as saved, or a Thai or
// operating-system error text with the file unchanged.
#pragma once

#include "ai/model_choice.hpp"
#include "aicore/ai_settings.hpp"

#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace zorvik::ai {

using SettingsResult = std::expected<aicore::AiConfig, std::string>;

// Sets the mode and records that the user has chosen one.
SettingsResult set_ai_mode(aicore::AiMode mode);
// Sets the own-key provider of custom mode; the caller has checked it is a brain provider.
SettingsResult set_ai_brain(aicore::KeyProvider provider);
SettingsResult set_local_brain(aicore::LocalTool tool);

// Saves `model` (trimmed) as the source's choice for the role; a blank model clears it. A name
// that fails `is_valid_model_name` gives "ชื่อโมเดลไม่ถูกต้อง", and any model of the Rorov source
// other than gpt-6-luna "Rorov AI ใช้ได้เฉพาะ GPT-6 Luna"; both are checked after the read.
SettingsResult set_role_model(aicore::AiSource source, AiRole role, std::string_view model);

SettingsResult set_same_model(aicore::AiSource source, bool same);
// None clears the saved effort.
SettingsResult set_reason_effort(aicore::AiSource source,
                                 std::optional<aicore::ReasonEffort> effort);

// Replaces the saved Rorov overrides as a whole; none removes them.
SettingsResult set_rorov_endpoints(std::optional<aicore::RorovEndpoints> endpoints);

}  // namespace zorvik::ai
