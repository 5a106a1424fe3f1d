#include "ai/settings_changes.hpp"

#include "aicore/ai_error.hpp"
#include "aicore/ai_settings_file.hpp"
#include "core/app_error.hpp"

namespace zorvik::ai {
namespace {

std::optional<std::string> RoleModels::*role_member(AiRole role) {
  switch (role) {
    case AiRole::main:
      return &RoleModels::main;
    case AiRole::fast:
      return &RoleModels::fast;
    case AiRole::reason:
      return &RoleModels::reason;
    case AiRole::animation:
      return &RoleModels::animation;
  }
  return &RoleModels::main;
}

// Changes one source's entry (created when missing) and drops entries left with nothing set.
template <typename Edit>
SettingsResult edit_role_entry(AiSource source, Edit edit) {
  return update_ai_settings([&](AiConfig& config) -> std::expected<void, std::string> {
    RoleModels& entry = config.role_models[std::string(ai_source_id(source))];
    if (auto edited = edit(entry); !edited) {
      return edited;
    }
    remove_empty_role_entries(config);
    return {};
  });
}

}  // namespace

SettingsResult set_ai_mode(AiMode mode) {
  return update_ai_settings([&](AiConfig& config) -> std::expected<void, std::string> {
    config.mode = mode;
    config.mode_chosen = true;
    return {};
  });
}

SettingsResult set_ai_brain(KeyProvider provider) {
  return update_ai_settings([&](AiConfig& config) -> std::expected<void, std::string> {
    config.brain = provider;
    return {};
  });
}

SettingsResult set_local_brain(LocalTool tool) {
  return update_ai_settings([&](AiConfig& config) -> std::expected<void, std::string> {
    config.local_brain = tool;
    return {};
  });
}

SettingsResult set_role_model(AiSource source, AiRole role, std::string_view model) {
  std::string trimmed = core::trim_unicode(model);
  return edit_role_entry(source, [&](RoleModels& entry) -> std::expected<void, std::string> {
    std::optional<std::string> value;
    if (!trimmed.empty()) {
      if (!is_valid_model_name(trimmed)) {
        return std::unexpected(std::string(texts::kInvalidModel));
      }
      if (source == AiSource::rorov && trimmed != kRorovOnlyModel) {
        return std::unexpected(std::string(texts::kRorovModelOnly));
      }
      value = std::move(trimmed);
    }
    entry.*role_member(role) = std::move(value);
    return {};
  });
}

SettingsResult set_same_model(AiSource source, bool same) {
  return edit_role_entry(source, [&](RoleModels& entry) -> std::expected<void, std::string> {
    entry.same = same;
    return {};
  });
}

SettingsResult set_reason_effort(AiSource source, std::optional<ReasonEffort> effort) {
  return edit_role_entry(source, [&](RoleModels& entry) -> std::expected<void, std::string> {
    entry.effort = effort;
    return {};
  });
}

SettingsResult set_rorov_endpoints(std::optional<RorovEndpoints> endpoints) {
  return update_ai_settings([&](AiConfig& config) -> std::expected<void, std::string> {
    config.rorov_endpoints = endpoints;
    return {};
  });
}

}  // namespace zorvik::ai
