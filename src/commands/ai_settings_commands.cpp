#include "commands/ai_settings_commands.hpp"

#include "ai/ai_error.hpp"
#include "ai/ai_settings_file.hpp"
#include "ai/model_choice.hpp"
#include "ai/rorov_endpoints.hpp"
#include "ai/settings_changes.hpp"
#include "ai/settings_replies.hpp"
#include "ai/stream_registry.hpp"
#include "commands/local_tool_args.hpp"
#include "core/app_error.hpp"
#include "rorov/identity.hpp"

#include <fmt/format.h>

#include <optional>
#include <string>
#include <tuple>

namespace zorvik::ai {
namespace {

namespace arg = commands::arg;
using commands::NoArgs;
using commands::Reply;

struct ModeArgs {
  std::string mode;
  static constexpr auto fields() { return std::tuple(arg::text("mode", &ModeArgs::mode)); }
};

struct ProviderArgs {
  std::string provider;
  static constexpr auto fields() {
    return std::tuple(arg::text("provider", &ProviderArgs::provider));
  }
};

struct ModelArgs {
  std::string provider;
  std::string model;
  static constexpr auto fields() {
    return std::tuple(arg::text("provider", &ModelArgs::provider),
                      arg::path("model", &ModelArgs::model));
  }
};

struct RoleModelArgs {
  std::string source;
  std::string role;
  std::string model;
  static constexpr auto fields() {
    return std::tuple(arg::text("source", &RoleModelArgs::source),
                      arg::text("role", &RoleModelArgs::role),
                      arg::path("model", &RoleModelArgs::model));
  }
};

struct SameModelArgs {
  std::string source;
  bool same = false;
  static constexpr auto fields() {
    return std::tuple(arg::text("source", &SameModelArgs::source),
                      arg::boolean("same", &SameModelArgs::same));
  }
};

struct ReasonEffortArgs {
  std::string source;
  std::string effort;
  static constexpr auto fields() {
    return std::tuple(arg::text("source", &ReasonEffortArgs::source),
                      arg::text("effort", &ReasonEffortArgs::effort));
  }
};

struct LocalModelArgs {
  std::string tool;
  std::string model;
  static constexpr auto fields() {
    return std::tuple(arg::text("tool", &LocalModelArgs::tool),
                      arg::path("model", &LocalModelArgs::model));
  }
};

struct InstallCancelArgs {
  std::string install_id;
  static constexpr auto fields() {
    return std::tuple(arg::path("installId", &InstallCancelArgs::install_id));
  }
};

struct EndpointsArgs {
  std::optional<std::string> account_api;
  std::optional<std::string> relay;
  static constexpr auto fields() {
    return std::tuple(arg::path("accountApi", &EndpointsArgs::account_api),
                      arg::path("relay", &EndpointsArgs::relay));
  }
};

Reply failed(std::string text) {
  return Reply::text_error(std::move(text));
}

std::expected<KeyProvider, std::string> parse_brain_provider(const std::string& text) {
  const auto provider = parse_key_provider(text);
  if (!provider || !is_brain_provider(*provider)) {
    return std::unexpected(fmt::format(texts::kNotBrainProvider, text));
  }
  return *provider;
}

std::expected<AiSource, std::string> parse_ai_source(const std::string& text) {
  if (const auto source = ai_source_from_id(text)) {
    return *source;
  }
  return std::unexpected(fmt::format(texts::kUnknownSource, text));
}

Reply ai_status() {
  auto config = load_ai_settings_for_app();
  if (!config)
    return failed(std::move(config.error()));
  // Endpoints that cannot be resolved and an unreadable store both count as signed out.
  AiStatusFacts facts;
  if (const auto endpoints = rorov_endpoints_for_app()) {
    const auto token =
        lookup_keychain_secret(rorov::rorov_secret_names(endpoints->account_api).account);
    facts.rorov_signed_in = token && !core::is_blank(*token);
  }
  return Reply::ok(ai_status_json(*config, lookup_keychain_secret, facts));
}

Reply ai_get_mode() {
  auto config = load_ai_settings_for_app();
  if (!config)
    return failed(std::move(config.error()));
  return Reply::ok(std::string(ai_mode_id(config->mode)));
}

Reply ai_set_mode(const ModeArgs& args) {
  const auto mode = ai_mode_from_id(args.mode);
  if (!mode)
    return failed(fmt::format(texts::kUnknownMode, args.mode));
  auto saved = set_ai_mode(*mode);
  if (!saved)
    return failed(std::move(saved.error()));
  return Reply::ok(std::string(ai_mode_id(saved->mode)));
}

Reply ai_set_brain(const ProviderArgs& args) {
  const auto provider = parse_brain_provider(args.provider);
  if (!provider)
    return failed(provider.error());
  auto saved = set_ai_brain(*provider);
  if (!saved)
    return failed(std::move(saved.error()));
  return Reply::ok(std::string(key_provider_id(saved->brain)));
}

Reply ai_get_models() {
  auto config = load_ai_settings_for_app();
  if (!config)
    return failed(std::move(config.error()));
  return Reply::ok(ai_models_json(*config));
}

Reply ai_set_model(const ModelArgs& args) {
  const auto provider = parse_brain_provider(args.provider);
  if (!provider)
    return failed(provider.error());
  const AiSource source = *source_of_provider(*provider);  // a brain provider has a source
  auto saved = set_role_model(source, AiRole::main, args.model);
  if (!saved)
    return failed(std::move(saved.error()));
  return Reply::ok(role_model_or_default(saved->role_models, source, AiRole::main));
}

Reply ai_set_role_model(const RoleModelArgs& args) {
  const auto source = parse_ai_source(args.source);
  if (!source)
    return failed(source.error());
  const auto role = parse_role(args.role);
  if (!role)
    return failed(role.error());
  auto saved = set_role_model(*source, *role, args.model);
  if (!saved)
    return failed(std::move(saved.error()));
  return Reply::ok(ai_models_json(*saved));
}

Reply ai_set_same_model(const SameModelArgs& args) {
  const auto source = parse_ai_source(args.source);
  if (!source)
    return failed(source.error());
  auto saved = set_same_model(*source, args.same);
  if (!saved)
    return failed(std::move(saved.error()));
  return Reply::ok(ai_models_json(*saved));
}

Reply ai_set_reason_effort(const ReasonEffortArgs& args) {
  const auto source = parse_ai_source(args.source);
  if (!source)
    return failed(source.error());
  const std::string trimmed = core::trim_unicode(args.effort);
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

Reply ai_set_local_brain(const LocalToolArgs& args) {
  const auto tool = parse_local_tool(args.tool);
  if (!tool)
    return failed(tool.error());
  auto saved = set_local_brain(*tool);
  if (!saved)
    return failed(std::move(saved.error()));
  return Reply::ok(std::string(local_tool_id(saved->local_brain)));
}

Reply ai_set_local_model(const LocalModelArgs& args) {
  const auto tool = parse_local_tool(args.tool);
  if (!tool)
    return failed(tool.error());
  const AiSource source = source_of_local_tool(*tool);
  auto saved = set_role_model(source, AiRole::main, args.model);
  if (!saved)
    return failed(std::move(saved.error()));
  return Reply::ok(role_model_or_default(saved->role_models, source, AiRole::main));
}

Reply ai_local_install_cancel(const InstallCancelArgs& args) {
  return Reply::ok(cancel_stream(args.install_id));
}

Reply rorov_get_endpoints() {
  auto config = load_ai_settings_for_app();
  if (!config)
    return failed(std::move(config.error()));
  return Reply::ok(rorov_endpoints_json(*config));
}

Reply rorov_set_endpoints(const EndpointsArgs& args) {
  auto account = normalize_endpoint_arg(args.account_api);
  if (!account)
    return failed(std::move(account.error()));
  auto relay = normalize_endpoint_arg(args.relay);
  if (!relay)
    return failed(std::move(relay.error()));
  std::optional<RorovEndpoints> endpoints;
  if (*account || *relay) {
    endpoints = RorovEndpoints{std::move(*account), std::move(*relay)};
  }
  auto saved = set_rorov_endpoints(std::move(endpoints));
  if (!saved)
    return failed(std::move(saved.error()));
  return Reply::ok(rorov_endpoints_json(*saved));
}

}  // namespace

void register_ai_settings_commands(commands::CommandRegistry& registry) {
  registry.add_quick<NoArgs>("ai_status", ai_status);
  registry.add_quick<NoArgs>("ai_get_mode", ai_get_mode);
  registry.add_quick<ModeArgs>("ai_set_mode", ai_set_mode);
  registry.add_quick<ProviderArgs>("ai_set_brain", ai_set_brain);
  registry.add_quick<NoArgs>("ai_get_models", ai_get_models);
  registry.add_quick<ModelArgs>("ai_set_model", ai_set_model);
  registry.add_quick<RoleModelArgs>("ai_set_role_model", ai_set_role_model);
  registry.add_quick<SameModelArgs>("ai_set_same_model", ai_set_same_model);
  registry.add_quick<ReasonEffortArgs>("ai_set_reason_effort", ai_set_reason_effort);
  registry.add_quick<LocalToolArgs>("ai_set_local_brain", ai_set_local_brain);
  registry.add_quick<LocalModelArgs>("ai_set_local_model", ai_set_local_model);
  registry.add_quick<InstallCancelArgs>("ai_local_install_cancel", ai_local_install_cancel);
  registry.add_quick<NoArgs>("rorov_get_endpoints", rorov_get_endpoints);
  registry.add_quick<EndpointsArgs>("rorov_set_endpoints", rorov_set_endpoints);
}

}  // namespace zorvik::ai
