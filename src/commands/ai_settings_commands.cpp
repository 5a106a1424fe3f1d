/*
 * Reads and changes the AI settings on behalf of the front end. The handlers follow one path:
 * texts are parsed into typed values, a load or set function returns a whole AiConfig or an error
 * text, and after_read turns that config into the reply. Setters therefore answer from the config
 * they get back, not from their arguments. Parsing comes before any set call, so a refused
 * argument changes nothing. Two handlers reach further: the status also looks up secrets, and the
 * installation cancel goes to the stream registry instead of the settings.
 */
#include "commands/ai_settings_commands.hpp"

#include "ai/model_choice.hpp"
#include "ai/settings_changes.hpp"
#include "ai/settings_replies.hpp"
#include "ai/stream_registry.hpp"
#include "aicore/ai_error.hpp"
#include "aicore/ai_settings_file.hpp"
#include "aicore/rorov_endpoints.hpp"
#include "commands/local_tool_args.hpp"
#include "core/app_error.hpp"
#include "rorov/identity.hpp"

#include <fmt/format.h>

#include <optional>
#include <string>
#include <tuple>
#include <type_traits>

namespace zorvik::ai {
namespace {

namespace arg = commands::arg;
using commands::NoArgs;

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

// Names a key provider, whereas RoleModelArgs names a source; ai_set_model converts the one into
// the other before saving.
struct ModelArgs {
  std::string provider;
  std::string model;
  static constexpr auto fields() {
    return std::tuple(arg::text("provider", &ModelArgs::provider),
                      arg::path("model", &ModelArgs::model));
  }
};

// Source and role are decoded as free text; the handler decides which values are known, so a bad
// one gives its error text.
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
  // Initialised so that a struct not yet decoded never holds an indeterminate value.
  bool same = false;
  static constexpr auto fields() {
    return std::tuple(arg::text("source", &SameModelArgs::source),
                      arg::boolean("same", &SameModelArgs::same));
  }
};

// A blank effort is a valid value here and means that none is set.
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

// Either override may be left out; the empty optional is passed as it is to
// normalize_endpoint_arg.
struct EndpointsArgs {
  std::optional<std::string> account_api;
  std::optional<std::string> relay;
  static constexpr auto fields() {
    return std::tuple(arg::path("accountApi", &EndpointsArgs::account_api),
                      arg::path("relay", &EndpointsArgs::relay));
  }
};

// The error is text that can go straight to the caller, which lets the handlers pass parser and
// settings failures on unchanged.
template <typename T>
using TextResult = std::expected<T, std::string>;

TextResult<aicore::KeyProvider> parse_brain_provider(const std::string& text) {
  const auto provider = aicore::parse_key_provider(text);
  // A provider that parses but is not a brain provider is refused with the same text as an unknown
  // one. Callers rely on this second test, since ai_set_model dereferences the source of whatever
  // passes.
  if (!provider || !aicore::is_brain_provider(*provider)) {
    return std::unexpected(fmt::format(aicore::texts::kNotBrainProvider, text));
  }
  return *provider;
}

TextResult<aicore::AiSource> parse_ai_source(const std::string& text) {
  if (const auto source = aicore::ai_source_from_id(text)) {
    return *source;
  }
  return std::unexpected(fmt::format(aicore::texts::kUnknownSource, text));
}

// `make(value)` of a successful result, or its error text.
template <typename T, typename Make>
auto after_read(TextResult<T> result, Make make) -> TextResult<std::invoke_result_t<Make, T&>> {
  // On failure make is not called, so the functions given to it need no error case of their own.
  if (!result) {
    return std::unexpected(std::move(result.error()));
  }
  // The result lives only until this function returns, so make must build a value of its own and
  // not a view or pointer into the config.
  return make(*result);
}

// Only a failure to load the settings is an error here; a problem with the sign-in just changes
// the facts in the reply.
TextResult<AiStatus> ai_status() {
  return after_read(aicore::load_ai_settings_for_app(), [](const aicore::AiConfig& config) {
    // Endpoints that cannot be resolved and an unreadable store both count as signed out.
    AiStatusFacts facts;
    if (const auto endpoints = aicore::rorov_endpoints_for_app()) {
      // The secret's name is derived from the resolved account address, so the sign-in looked up
      // is the one belonging to the endpoint in use.
      const auto token =
          lookup_keychain_secret(rorov::rorov_secret_names(endpoints->account_api).account);
      // A token that is stored but blank counts as signed out as well.
      facts.rorov_signed_in = token && !core::is_blank(*token);
    }
    // The lookup function itself is passed on, so the reply can query the other secrets it needs
    // without this handler naming them.
    return ai_status_reply(config, lookup_keychain_secret, facts);
  });
}

TextResult<aicore::AiMode> ai_get_mode() {
  return after_read(aicore::load_ai_settings_for_app(),
                    [](const aicore::AiConfig& config) { return config.mode; });
}

TextResult<aicore::AiMode> ai_set_mode(const ModeArgs& args) {
  const auto mode = aicore::ai_mode_from_id(args.mode);
  if (!mode)
    return std::unexpected(fmt::format(aicore::texts::kUnknownMode, args.mode));
  // The reply is the mode in the returned config, so the caller sees what the settings now hold
  // and not an echo of its request.
  return after_read(set_ai_mode(*mode), [](const aicore::AiConfig& saved) { return saved.mode; });
}

TextResult<aicore::KeyProvider> ai_set_brain(const ProviderArgs& args) {
  const auto provider = parse_brain_provider(args.provider);
  if (!provider)
    return std::unexpected(provider.error());
  return after_read(set_ai_brain(*provider),
                    [](const aicore::AiConfig& saved) { return saved.brain; });
}

TextResult<ModelSettings> ai_get_models() {
  return after_read(aicore::load_ai_settings_for_app(), ai_models_reply);
}

// The source's main model once `model` is saved as its choice.
TextResult<std::string> set_main_model(aicore::AiSource source, const std::string& model) {
  // Saves under the main role, which makes ai_set_model and ai_set_local_model shorthands for
  // ai_set_role_model with that role, apart from their shorter reply.
  return after_read(set_role_model(source, AiRole::main, model),
                    [source](const aicore::AiConfig& saved) {
                      // Looked up again in the saved config, so the model reported can differ from
                      // the text that was sent, for instance when a default applies.
                      return role_model_or_default(saved.role_models, source, AiRole::main);
                    });
}

TextResult<std::string> ai_set_model(const ModelArgs& args) {
  // Must stay ahead of the source lookup below, whose optional result is dereferenced without a
  // test.
  const auto provider = parse_brain_provider(args.provider);
  if (!provider)
    return std::unexpected(provider.error());
  // A brain provider has a source.
  return set_main_model(*aicore::source_of_provider(*provider), args.model);
}

TextResult<ModelSettings> ai_set_role_model(const RoleModelArgs& args) {
  const auto source = parse_ai_source(args.source);
  if (!source)
    return std::unexpected(source.error());
  // Read after the source, so with both wrong only the source is reported, and the settings are
  // untouched in either case.
  const auto role = parse_role(args.role);
  if (!role)
    return std::unexpected(role.error());
  return after_read(set_role_model(*source, *role, args.model), ai_models_reply);
}

TextResult<ModelSettings> ai_set_same_model(const SameModelArgs& args) {
  const auto source = parse_ai_source(args.source);
  if (!source)
    return std::unexpected(source.error());
  // Replies with the full model settings and not just the flag, as the role and effort setters do,
  // so the caller can refresh its whole view from one answer.
  return after_read(set_same_model(*source, args.same), ai_models_reply);
}

TextResult<ModelSettings> ai_set_reason_effort(const ReasonEffortArgs& args) {
  const auto source = parse_ai_source(args.source);
  if (!source)
    return std::unexpected(source.error());
  // Trimmed first so that a text of nothing but white space counts as empty, and so that the error
  // text shows the value without its padding.
  const std::string trimmed = core::trim_unicode(args.effort);
  std::optional<aicore::ReasonEffort> effort;
  // An empty text skips the parser and leaves effort without a value, which is passed on as the
  // new setting; any other text must parse. So "  " sets no effort, while an unknown word is
  // refused.
  if (!trimmed.empty()) {
    effort = aicore::parse_reason_effort(trimmed);
    if (!effort)
      return std::unexpected(fmt::format(aicore::texts::kUnknownEffort, trimmed));
  }
  return after_read(set_reason_effort(*source, effort), ai_models_reply);
}

TextResult<aicore::LocalTool> ai_set_local_brain(const LocalToolArgs& args) {
  const auto tool = aicore::parse_local_tool(args.tool);
  if (!tool)
    return std::unexpected(tool.error());
  // Changes the chosen local tool alone; its model is set separately through ai_set_local_model.
  return after_read(set_local_brain(*tool),
                    [](const aicore::AiConfig& saved) { return saved.local_brain; });
}

TextResult<std::string> ai_set_local_model(const LocalModelArgs& args) {
  const auto tool = aicore::parse_local_tool(args.tool);
  if (!tool)
    return std::unexpected(tool.error());
  // Each local tool has a source, so this lookup returns one directly, while the lookup for a key
  // provider returns an optional.
  return set_main_model(aicore::source_of_local_tool(*tool), args.model);
}

// An installation is cancelled as a stream, by its id. The answer is the plain bool from
// cancel_stream, so this command has no error text to give.
bool ai_local_install_cancel(const InstallCancelArgs& args) {
  return cancel_stream(args.install_id);
}

TextResult<aicore::RorovEndpointsReply> rorov_get_endpoints() {
  return after_read(aicore::load_ai_settings_for_app(), aicore::rorov_endpoints_reply);
}

TextResult<aicore::RorovEndpointsReply> rorov_set_endpoints(const EndpointsArgs& args) {
  // There are two layers here: the outer result fails when the address is refused, and the inner
  // value is empty when no override was given.
  auto account = aicore::normalize_endpoint_arg(args.account_api);
  if (!account)
    return std::unexpected(std::move(account.error()));
  // Both addresses are checked before anything is set, so a bad relay cannot leave a new account
  // address saved on its own.
  auto relay = aicore::normalize_endpoint_arg(args.relay);
  if (!relay)
    return std::unexpected(std::move(relay.error()));
  std::optional<aicore::RorovEndpoints> endpoints;
  // With neither address given, endpoints stays empty and is passed on as no override at all. With
  // one, the pair is built with the other half empty: sending only relay passes no account
  // address, not the one held before. A caller that wants to keep both must send both.
  if (*account || *relay) {
    endpoints = aicore::RorovEndpoints{std::move(*account), std::move(*relay)};
  }
  return after_read(set_rorov_endpoints(std::move(endpoints)), aicore::rorov_endpoints_reply);
}

}  // namespace

// Each registration repeats its handler's argument struct and success type, so a change to either
// has to be made here too. NoArgs goes with the handlers that take no parameter.
void register_ai_settings_commands(commands::CommandRegistry& registry) {
  registry.add_quick<NoArgs, AiStatus>("ai_status", ai_status);
  registry.add_quick<NoArgs, aicore::AiMode>("ai_get_mode", ai_get_mode);
  registry.add_quick<ModeArgs, aicore::AiMode>("ai_set_mode", ai_set_mode);
  registry.add_quick<ProviderArgs, aicore::KeyProvider>("ai_set_brain", ai_set_brain);
  registry.add_quick<NoArgs, ModelSettings>("ai_get_models", ai_get_models);
  registry.add_quick<ModelArgs, std::string>("ai_set_model", ai_set_model);
  registry.add_quick<RoleModelArgs, ModelSettings>("ai_set_role_model", ai_set_role_model);
  registry.add_quick<SameModelArgs, ModelSettings>("ai_set_same_model", ai_set_same_model);
  registry.add_quick<ReasonEffortArgs, ModelSettings>("ai_set_reason_effort", ai_set_reason_effort);
  registry.add_quick<LocalToolArgs, aicore::LocalTool>("ai_set_local_brain", ai_set_local_brain);
  registry.add_quick<LocalModelArgs, std::string>("ai_set_local_model", ai_set_local_model);
  registry.add_quick<InstallCancelArgs, bool>("ai_local_install_cancel", ai_local_install_cancel);
  registry.add_quick<NoArgs, aicore::RorovEndpointsReply>("rorov_get_endpoints",
                                                          rorov_get_endpoints);
  registry.add_quick<EndpointsArgs, aicore::RorovEndpointsReply>("rorov_set_endpoints",
                                                                 rorov_set_endpoints);
}

}  // namespace zorvik::ai
