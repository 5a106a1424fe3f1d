/*
 * Decides which account and relay addresses are in effect and reports them as JSON. Each address
 * is resolved separately in the order environment variable, saved setting, built-in default, and
 * its source is kept beside it. Text from a command goes through `normalize_endpoint_arg` before
 * it is saved, yet saved text is validated again whenever it is resolved. Nothing is cached here,
 * so a changed setting or variable counts from the next call.
 */
#include "ai/rorov_endpoints.hpp"

#include "ai/ai_settings_file.hpp"
#include "core/app_error.hpp"
#include "core/utf8.hpp"

#include <nlohmann/json.hpp>

#include <cstdlib>

namespace zorvik::ai {

std::string_view endpoint_source_id(EndpointSource source) {
  switch (source) {
    case EndpointSource::default_:
      return "default";
    case EndpointSource::settings:
      return "settings";
    case EndpointSource::env:
      return "env";
  }
  // Reached only by a value outside the enumerators.
  return "default";
}

ResolvedEndpoint resolve_endpoint(const char* variable, const std::optional<std::string>& saved,
                                  std::string_view builtin) {
  // An override that is unusable loses silently to the next one in line.
  if (const char* value = std::getenv(variable);
      value != nullptr && core::is_valid_utf8(value) && !core::is_blank(value)) {
    // The address used is the form `validate_endpoint_url` returns, not the raw text. An unset,
    // blank or non-UTF-8 variable does not get this far, and the saved address is tried next.
    if (auto valid = validate_endpoint_url(value)) {
      return {std::move(*valid), EndpointSource::env};
    }
  }
  if (saved) {
    if (auto valid = validate_endpoint_url(*saved)) {
      return {std::move(*valid), EndpointSource::settings};
    }
  }
  // The built-in address is taken as it is, without validation.
  return {std::string(builtin), EndpointSource::default_};
}

ResolvedEndpoints resolve_rorov_endpoints(const std::optional<RorovEndpoints>& saved) {
  // Stands for "no override" when nothing is saved at all. As the two addresses are resolved
  // independently, the account may come from the environment while the relay is the default.
  static const std::optional<std::string> kNone;
  auto account =
      resolve_endpoint(kAccountApiEnv, saved ? saved->account_api : kNone, kDefaultAccountApi);
  auto relay = resolve_endpoint(kRelayEnv, saved ? saved->relay : kNone, kDefaultRelay);
  return ResolvedEndpoints{std::move(account.address), std::move(relay.address), account.source,
                           relay.source};
}

AiResult<ResolvedEndpoints> rorov_endpoints_for_app() {
  auto config = load_ai_settings_for_app();
  if (!config) {
    return std::unexpected(ai_error(AiErrorKind::internal(std::move(config.error())), ""));
  }
  return resolve_rorov_endpoints(config->rorov_endpoints);
}

void serialize_resolved_endpoints(nlohmann::ordered_json& object, std::string_view member,
                                  const ResolvedEndpoints& endpoints) {
  nlohmann::ordered_json value = nlohmann::ordered_json::object();
  value["accountApi"] = endpoints.account_api;
  value["relay"] = endpoints.relay;
  value["accountApiSource"] = endpoint_source_id(endpoints.account_api_source);
  value["relaySource"] = endpoint_source_id(endpoints.relay_source);
  object[std::string(member)] = std::move(value);
}

bool rorov_endpoints_are_builtin(const ResolvedEndpoints& endpoints) {
  return endpoints.account_api == kDefaultAccountApi || endpoints.relay == kDefaultRelay;
}

// There are three outcomes: an error text for an unusable address, a success holding none for
// absent or blank text, and a success holding the validated address. Callers must therefore check
// the outer result before the inner one.
std::expected<std::optional<std::string>, std::string> normalize_endpoint_arg(
    const std::optional<std::string>& text) {
  if (!text) {
    return std::nullopt;
  }
  const std::string trimmed = core::trim_unicode(*text);
  if (trimmed.empty()) {
    return std::nullopt;
  }
  auto valid = validate_endpoint_url(trimmed);
  if (!valid) {
    return std::unexpected(std::move(valid.error()));
  }
  return std::optional<std::string>(std::move(*valid));
}

nlohmann::ordered_json rorov_endpoints_json(const AiConfig& config) {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  serialize_resolved_endpoints(out, "effective", resolve_rorov_endpoints(config.rorov_endpoints));
  // Lists just the overrides that are set, as stored. "effective" can differ from them, when an
  // environment variable wins or a saved address is unusable.
  nlohmann::ordered_json saved = nlohmann::ordered_json::object();
  if (config.rorov_endpoints) {
    if (config.rorov_endpoints->account_api) {
      saved["accountApi"] = *config.rorov_endpoints->account_api;
    }
    if (config.rorov_endpoints->relay) {
      saved["relay"] = *config.rorov_endpoints->relay;
    }
  }
  out["saved"] = std::move(saved);
  out["defaultAccountApi"] = kDefaultAccountApi;
  out["defaultRelay"] = kDefaultRelay;
  return out;
}

}  // namespace zorvik::ai
