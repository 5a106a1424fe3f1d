/*
 * Turns each settings change into a small edit that `update_ai_settings` applies to the
 * configuration. Changes to a source's models, effort or same flag go through `edit_role_entry`,
 * which finds the entry and tidies up afterwards; the others set their fields directly. The edits
 * see the configuration as just read, so fields they do not touch keep their current values. An
 * edit that returns an error text ends the change.
 */
#include "ai/settings_changes.hpp"

#include "aicore/ai_error.hpp"
#include "aicore/ai_settings_file.hpp"
#include "core/app_error.hpp"

namespace zorvik::ai {
namespace {

// Gives a pointer to the member, not a value, so one assignment in `set_role_model` serves all
// four roles.
std::optional<std::string> aicore::RoleModels::*role_member(AiRole role) {
  switch (role) {
    case AiRole::main:
      return &aicore::RoleModels::main;
    case AiRole::fast:
      return &aicore::RoleModels::fast;
    case AiRole::reason:
      return &aicore::RoleModels::reason;
    case AiRole::animation:
      return &aicore::RoleModels::animation;
  }
  return &aicore::RoleModels::main;
}

// Changes one source's entry (created when missing) and drops entries left with nothing set.
template <typename Edit>
SettingsResult edit_role_entry(aicore::AiSource source, Edit edit) {
  return aicore::update_ai_settings(
      [&](aicore::AiConfig& config) -> std::expected<void, std::string> {
        // `operator[]` adds an empty entry for a source that has none. The cleanup below removes
        // it again if the edit set nothing, as when a model that was never saved is cleared.
        // `entry` must not be used after that cleanup, which may erase it.
        aicore::RoleModels& entry = config.role_models[std::string(aicore::ai_source_id(source))];
        if (auto edited = edit(entry); !edited) {
          return edited;
        }
        aicore::remove_empty_role_entries(config);
        return {};
      });
}

}  // namespace

SettingsResult set_ai_mode(aicore::AiMode mode) {
  return aicore::update_ai_settings(
      [&](aicore::AiConfig& config) -> std::expected<void, std::string> {
        // Both fields change in one write, so a chosen mode is not saved without its mark.
        config.mode = mode;
        config.mode_chosen = true;
        return {};
      });
}

SettingsResult set_ai_brain(aicore::KeyProvider provider) {
  return aicore::update_ai_settings(
      [&](aicore::AiConfig& config) -> std::expected<void, std::string> {
        config.brain = provider;
        return {};
      });
}

SettingsResult set_local_brain(aicore::LocalTool tool) {
  return aicore::update_ai_settings(
      [&](aicore::AiConfig& config) -> std::expected<void, std::string> {
        config.local_brain = tool;
        return {};
      });
}

SettingsResult set_role_model(aicore::AiSource source, AiRole role, std::string_view model) {
  std::string trimmed = core::trim_unicode(model);
  return edit_role_entry(
      source, [&](aicore::RoleModels& entry) -> std::expected<void, std::string> {
        std::optional<std::string> value;
        // A blank name skips the checks and leaves `value` empty, which clears the role's choice.
        if (!trimmed.empty()) {
          if (!aicore::is_valid_model_name(trimmed)) {
            return std::unexpected(std::string(aicore::texts::kInvalidModel));
          }
          if (source == aicore::AiSource::rorov && trimmed != aicore::kRorovOnlyModel) {
            return std::unexpected(std::string(aicore::texts::kRorovModelOnly));
          }
          // Moves from the captured text, so this edit is good for one run; a second run would
          // find no dependable name in `trimmed`.
          value = std::move(trimmed);
        }
        entry.*role_member(role) = std::move(value);
        return {};
      });
}

SettingsResult set_same_model(aicore::AiSource source, bool same) {
  return edit_role_entry(source,
                         [&](aicore::RoleModels& entry) -> std::expected<void, std::string> {
                           // Only the flag changes. Saved main and fast models stay in the entry,
                           // so a fast choice is there again once the flag is turned off.
                           entry.same = same;
                           return {};
                         });
}

SettingsResult set_reason_effort(aicore::AiSource source,
                                 std::optional<aicore::ReasonEffort> effort) {
  return edit_role_entry(source,
                         [&](aicore::RoleModels& entry) -> std::expected<void, std::string> {
                           // The effort belongs to the source as a whole, not to one of its roles.
                           entry.effort = effort;
                           return {};
                         });
}

SettingsResult set_rorov_endpoints(std::optional<aicore::RorovEndpoints> endpoints) {
  return aicore::update_ai_settings(
      [&](aicore::AiConfig& config) -> std::expected<void, std::string> {
        // A caller that wants to change one address must pass the other along, or it is dropped.
        config.rorov_endpoints = endpoints;
        return {};
      });
}

}  // namespace zorvik::ai
