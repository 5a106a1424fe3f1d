// Which model a call uses: the saved choice of its source and task role, else the built-in
// default of that source and role.
#pragma once

#include "aicore/ai_settings.hpp"

#include <cstdint>
#include <expected>
#include <map>
#include <string>
#include <string_view>

namespace zorvik::ai {

// main: the agent and main work; fast: short requests that expect JSON; reason: deeper
// planning; animation: writing animations.
enum class AiRole : std::uint8_t { main = 1, fast, reason, animation };

std::string_view ai_role_id(AiRole role);
core::record::Words record_words(AiRole);
// The role whose id equals the text exactly, or "ไม่รู้จักประเภทงาน <text>".
std::expected<AiRole, std::string> parse_role(std::string_view text);

// The built-in default model of a source and role.
std::string_view default_model(aicore::AiSource source, AiRole role);

using RoleModelMap = std::map<std::string, aicore::RoleModels>;

// The saved model of the source and role, else the default; `same` makes the fast role follow
// the effective main model. Never fails.
std::string role_model_or_default(const RoleModelMap& role_models, aicore::AiSource source,
                                  AiRole role);

// The saved effort of the source, else high.
aicore::ReasonEffort role_effort_or_default(const RoleModelMap& role_models,
                                            aicore::AiSource source);

// The source that model calls use under the settings' mode: rorov; the brain provider's source
// in custom mode; the local tool's source in local mode.
aicore::AiSource active_source(const aicore::AiConfig& config);

}  // namespace zorvik::ai
