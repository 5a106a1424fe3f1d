/*
 * Connects the settings commands to the functions that read and change the AI settings. A setter
 * first takes its arguments from the call, then turns the ids into enum values, then saves, and
 * stops at the first step that fails. Faults in an argument are returned as the call reports them,
 * while the other failures become text errors through `failed`. Replies are built from the record
 * that was saved, not from the request, so the caller sees what is now in effect.
 */
#include "ai/settings_commands.hpp"

#include "ai/ai_error.hpp"
#include "ai/ai_settings_file.hpp"
#include "ai/model_choice.hpp"
#include "ai/rorov_endpoints.hpp"
#include "ai/settings_changes.hpp"
#include "ai/settings_replies.hpp"
#include "ai/stream_registry.hpp"
#include "core/app_error.hpp"

#include <fmt/format.h>

#include <string>

namespace zorvik::ai {
namespace {

using commands::CallContext;
using commands::Reply;

Reply failed(std::string text) {
  return Reply::text_error(std::move(text));
}

// An unknown id and a known provider that cannot be a brain get the same error, which quotes the
// text as it was sent. Success guarantees a brain provider, and `ai_set_model` relies on that.
std::expected<KeyProvider, std::string> parse_brain_provider(const std::string& text) {
  const auto provider = parse_key_provider(text);
  if (!provider || !is_brain_provider(*provider)) {
    return std::unexpected(fmt::format(texts::kNotBrainProvider, text));
  }
  return *provider;
}

// Covers every source id, unlike `parse_brain_provider`, so the commands that take a "source" can
// also address sources that have no key provider.
std::expected<AiSource, std::string> parse_ai_source(const std::string& text) {
  if (const auto source = ai_source_from_id(text)) {
    return *source;
  }
  return std::unexpected(fmt::format(texts::kUnknownSource, text));
}

Reply ai_status(CallContext&) {
  auto config = load_ai_settings_for_app();
  if (!config)
    return failed(std::move(config.error()));
  // FIXME: the Rorov account is not read yet: until the Rorov client keeps sign-ins, the
  // status reports the account as signed out.
  return Reply::ok(ai_status_json(*config, lookup_keychain_secret, AiStatusFacts{}));
}

Reply ai_get_mode(CallContext&) {
  auto config = load_ai_settings_for_app();
  if (!config)
    return failed(std::move(config.error()));
  return Reply::ok(std::string(ai_mode_id(config->mode)));
}

Reply ai_set_mode(CallContext& call) {
  auto text = call.required<std::string>("mode");
  if (!text)
    return text.error();
  // The id is checked before the save, so an unknown mode does not touch the settings file.
  const auto mode = ai_mode_from_id(*text);
  if (!mode)
    return failed(fmt::format(texts::kUnknownMode, *text));
  auto saved = set_ai_mode(*mode);
  if (!saved)
    return failed(std::move(saved.error()));
  return Reply::ok(std::string(ai_mode_id(saved->mode)));
}

Reply ai_set_brain(CallContext& call) {
  auto text = call.required<std::string>("provider");
  if (!text)
    return text.error();
  const auto provider = parse_brain_provider(*text);
  if (!provider)
    return failed(provider.error());
  auto saved = set_ai_brain(*provider);
  if (!saved)
    return failed(std::move(saved.error()));
  return Reply::ok(std::string(key_provider_id(saved->brain)));
}

Reply ai_get_models(CallContext&) {
  auto config = load_ai_settings_for_app();
  if (!config)
    return failed(std::move(config.error()));
  return Reply::ok(ai_models_json(*config));
}

Reply ai_set_model(CallContext& call) {
  auto text = call.required<std::string>("provider");
  if (!text)
    return text.error();
  // Both arguments are read before either is judged: a call with an unknown provider and no model
  // reports the missing model.
  auto model = call.required<std::string>("model");
  if (!model)
    return model.error();
  const auto provider = parse_brain_provider(*text);
  if (!provider)
    return failed(provider.error());
  const AiSource source = *source_of_provider(*provider);  // a brain provider has a source
  auto saved = set_role_model(source, AiRole::main, *model);
  if (!saved)
    return failed(std::move(saved.error()));
  // A blank model clears the choice, and the reply is then the default model that applies instead,
  // not an empty text.
  return Reply::ok(role_model_or_default(saved->role_models, source, AiRole::main));
}

Reply ai_set_role_model(CallContext& call) {
  auto source_text = call.required<std::string>("source");
  if (!source_text)
    return source_text.error();
  auto role_text = call.required<std::string>("role");
  if (!role_text)
    return role_text.error();
  auto model = call.required<std::string>("model");
  if (!model)
    return model.error();
  const auto source = parse_ai_source(*source_text);
  if (!source)
    return failed(source.error());
  const auto role = parse_role(*role_text);
  if (!role)
    return failed(role.error());
  auto saved = set_role_model(*source, *role, *model);
  if (!saved)
    return failed(std::move(saved.error()));
  // Answers with all models rather than the one just set, because a new main model also changes
  // the effective fast model while `same` is on.
  return Reply::ok(ai_models_json(*saved));
}

Reply ai_set_same_model(CallContext& call) {
  auto source_text = call.required<std::string>("source");
  if (!source_text)
    return source_text.error();
  // A real boolean is required; the flag is not parsed from text.
  auto same = call.required<bool>("same");
  if (!same)
    return same.error();
  const auto source = parse_ai_source(*source_text);
  if (!source)
    return failed(source.error());
  auto saved = set_same_model(*source, *same);
  if (!saved)
    return failed(std::move(saved.error()));
  return Reply::ok(ai_models_json(*saved));
}

Reply ai_set_reason_effort(CallContext& call) {
  auto source_text = call.required<std::string>("source");
  if (!source_text)
    return source_text.error();
  auto effort_text = call.required<std::string>("effort");
  if (!effort_text)
    return effort_text.error();
  const auto source = parse_ai_source(*source_text);
  if (!source)
    return failed(source.error());
  // The argument must be present, but blank text is a valid value: `effort` stays empty and the
  // save clears the stored one. Any other text must name a known effort, so a typing error does
  // not clear it.
  const std::string trimmed = core::trim_unicode(*effort_text);
  std::optional<ReasonEffort> effort;
  if (!trimmed.empty()) {
    effort = parse_reason_effort(trimmed);
    if (!effort)
      return failed(fmt::format(texts::kUnknownEffort, trimmed));
  }
  auto saved = set_reason_effort(*source, effort);
  if (!saved)
    return failed(std::move(saved.error()));
  return Reply::ok(ai_models_json(*saved));
}

Reply ai_set_local_brain(CallContext& call) {
  auto text = call.required<std::string>("tool");
  if (!text)
    return text.error();
  // `parse_local_tool` supplies its own error text, so it is passed on unchanged.
  const auto tool = parse_local_tool(*text);
  if (!tool)
    return failed(tool.error());
  auto saved = set_local_brain(*tool);
  if (!saved)
    return failed(std::move(saved.error()));
  return Reply::ok(std::string(local_tool_id(saved->local_brain)));
}

Reply ai_set_local_model(CallContext& call) {
  auto text = call.required<std::string>("tool");
  if (!text)
    return text.error();
  auto model = call.required<std::string>("model");
  if (!model)
    return model.error();
  const auto tool = parse_local_tool(*text);
  if (!tool)
    return failed(tool.error());
  // A local tool's model is stored as the main role of the tool's source, the same place
  // `ai_set_role_model` writes for that source. The name checks of `set_role_model` therefore
  // apply here too.
  const AiSource source = source_of_local_tool(*tool);
  auto saved = set_role_model(source, AiRole::main, *model);
  if (!saved)
    return failed(std::move(saved.error()));
  return Reply::ok(role_model_or_default(saved->role_models, source, AiRole::main));
}

Reply ai_local_install_cancel(CallContext& call) {
  auto id = call.required<std::string>("installId");
  if (!id)
    return id.error();
  // Installations are cancelled by id through the same registry as streams. The result of
  // `cancel_stream` is the reply, and the settings are not involved.
  return Reply::ok(cancel_stream(*id));
}

Reply rorov_get_endpoints(CallContext&) {
  auto config = load_ai_settings_for_app();
  if (!config)
    return failed(std::move(config.error()));
  return Reply::ok(rorov_endpoints_json(*config));
}

Reply rorov_set_endpoints(CallContext& call) {
  // The result has two layers: the outer one fails for an argument that cannot be read, the inner
  // one is empty when the argument was left out.
  auto account_text = call.optional<std::string>("accountApi");
  if (!account_text)
    return account_text.error();
  auto relay_text = call.optional<std::string>("relay");
  if (!relay_text)
    return relay_text.error();
  // Both addresses are checked before anything is saved, so a bad relay does not leave a new
  // account address behind.
  auto account = normalize_endpoint_arg(*account_text);
  if (!account)
    return failed(std::move(account.error()));
  auto relay = normalize_endpoint_arg(*relay_text);
  if (!relay)
    return failed(std::move(relay.error()));
  std::optional<RorovEndpoints> endpoints;
  // Saving replaces both overrides: a call with only "relay" removes a saved "accountApi". When
  // both are absent or blank, `endpoints` stays empty and the whole record of overrides is
  // removed.
  if (*account || *relay) {
    endpoints = RorovEndpoints{std::move(*account), std::move(*relay)};
  }
  auto saved = set_rorov_endpoints(std::move(endpoints));
  if (!saved)
    return failed(std::move(saved.error()));
  // The reply shows the effective addresses as well as the saved ones, so a caller can tell when
  // an environment variable still outranks what was just saved.
  return Reply::ok(rorov_endpoints_json(*saved));
}

}  // namespace

// The handlers are local to this file, so a new one can be called only after it is added here. The
// strings are the names callers use and must stay stable even if a handler is renamed.
void register_ai_settings_commands(commands::CommandRegistry& registry) {
  registry.add_quick("ai_status", ai_status);
  registry.add_quick("ai_get_mode", ai_get_mode);
  registry.add_quick("ai_set_mode", ai_set_mode);
  registry.add_quick("ai_set_brain", ai_set_brain);
  registry.add_quick("ai_get_models", ai_get_models);
  registry.add_quick("ai_set_model", ai_set_model);
  registry.add_quick("ai_set_role_model", ai_set_role_model);
  registry.add_quick("ai_set_same_model", ai_set_same_model);
  registry.add_quick("ai_set_reason_effort", ai_set_reason_effort);
  registry.add_quick("ai_set_local_brain", ai_set_local_brain);
  registry.add_quick("ai_set_local_model", ai_set_local_model);
  registry.add_quick("ai_local_install_cancel", ai_local_install_cancel);
  registry.add_quick("rorov_get_endpoints", rorov_get_endpoints);
  registry.add_quick("rorov_set_endpoints", rorov_set_endpoints);
}

}  // namespace zorvik::ai
