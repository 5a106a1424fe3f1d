/*
 * Picks the effective account and relay addresses and records which layer supplied each one.
 * Candidates pass through the same URL check, environment first and saved setting second, with the
 * built-in constant as the fallback that needs no check. The record tables and the reply builder
 * then expose the result next to the raw saved overrides, so a reader can tell what is in force
 * from what is stored.
 */
#include "aicore/rorov_endpoints.hpp"

#include "aicore/ai_settings_file.hpp"
#include "core/app_error.hpp"
#include "core/utf8.hpp"

#include <nlohmann/json.hpp>

#include <array>
#include <cstdlib>

namespace zorvik::aicore {
namespace {

namespace record = core::record;

constexpr std::array<std::string_view, 3> kEndpointSourceIds = {"default", "settings", "env"};

std::string_view default_account_api(const RorovEndpointsReply&) {
  return kDefaultAccountApi;
}

std::string_view default_relay(const RorovEndpointsReply&) {
  return kDefaultRelay;
}

}  // namespace

std::string_view endpoint_source_id(EndpointSource source) {
  // The enumerators start at 1, so `env` (3) reads index 2. A stray 0 wraps to a huge index and
  // falls back to "default".
  const auto index = static_cast<std::size_t>(source) - 1;
  return index < kEndpointSourceIds.size() ? kEndpointSourceIds[index] : kEndpointSourceIds[0];
}

core::record::Words record_words(EndpointSource) {
  // The 1 equals `default_`, the enumerator to which the first id belongs; reordering the
  // enumeration means reordering the ids.
  return {kEndpointSourceIds, 1};
}

const core::record::Table& ResolvedEndpoints::fields() {
  static constexpr record::Field kFields[] = {
      record::written<&ResolvedEndpoints::account_api>("accountApi"),
      record::written<&ResolvedEndpoints::relay>("relay"),
      record::written<&ResolvedEndpoints::account_api_source>("accountApiSource"),
      record::written<&ResolvedEndpoints::relay_source>("relaySource"),
  };
  static constexpr record::Table kTable{"ResolvedEndpoints", kFields};
  // The table is static, so the returned reference stays valid for the whole run.
  return kTable;
}

const core::record::Table& RorovEndpointsReply::fields() {
  static constexpr record::Field kFields[] = {
      record::written<&RorovEndpointsReply::effective>("effective"),
      record::written<&RorovEndpointsReply::saved>("saved"),
      record::computed<&default_account_api>("defaultAccountApi"),
      record::computed<&default_relay>("defaultRelay"),
  };
  static constexpr record::Table kTable{"RorovEndpoints", kFields};
  return kTable;
}

ResolvedEndpoint resolve_endpoint(const char* variable, const std::optional<std::string>& saved,
                                  std::string_view builtin) {
  // An override that is unusable loses silently to the next one in line.
  if (const char* value = std::getenv(variable);
      value != nullptr && core::is_valid_utf8(value) && !core::is_blank(value)) {
    if (auto valid = validate_endpoint_url(value)) {
      return {std::move(*valid), EndpointSource::env};
    }
  }
  if (saved) {
    // Saved text is checked again at use, so a record built in memory gets the same treatment as a
    // decoded one. The result is the normalised form: a trailing "/" is gone.
    if (auto valid = validate_endpoint_url(*saved)) {
      return {std::move(*valid), EndpointSource::settings};
    }
  }
  return {std::string(builtin), EndpointSource::default_};
}

ResolvedEndpoints resolve_rorov_endpoints(const std::optional<RorovEndpoints>& saved) {
  // A named empty optional lets both branches of the conditionals below be lvalues of one type, so
  // the saved strings are bound by reference and not copied.
  static const std::optional<std::string> kNone;
  auto account =
      resolve_endpoint(kAccountApiEnv, saved ? saved->account_api : kNone, kDefaultAccountApi);
  auto relay = resolve_endpoint(kRelayEnv, saved ? saved->relay : kNone, kDefaultRelay);
  return ResolvedEndpoints{std::move(account.address), std::move(relay.address), account.source,
                           relay.source};
}

AiResult<ResolvedEndpoints> rorov_endpoints_for_app() {
  // The lenient reader is enough here: an unreadable file yields the default record, so the
  // environment and built-in addresses still apply. Only a folder that cannot be resolved ends in
  // an error.
  auto config = load_ai_settings_for_app();
  if (!config) {
    return std::unexpected(ai_error(AiErrorKind::internal(std::move(config.error())), ""));
  }
  return resolve_rorov_endpoints(config->rorov_endpoints);
}

void serialize_resolved_endpoints(nlohmann::ordered_json& object, std::string_view member,
                                  const ResolvedEndpoints& endpoints) {
  // Indexing adds the member or replaces an existing one of that name; the object's other members
  // are untouched.
  object[std::string(member)] = record::write(endpoints);
}

bool rorov_endpoints_are_builtin(const ResolvedEndpoints& endpoints) {
  return endpoints.account_api == kDefaultAccountApi || endpoints.relay == kDefaultRelay;
}

std::expected<std::optional<std::string>, std::string> normalize_endpoint_arg(
    const std::optional<std::string>& text) {
  if (!text) {
    return std::nullopt;
  }
  const std::string trimmed = core::trim_unicode(*text);
  if (trimmed.empty()) {
    // This is a success holding no value, which a caller must keep apart from the error returned
    // for an address that is refused.
    return std::nullopt;
  }
  auto valid = validate_endpoint_url(trimmed);
  if (!valid) {
    return std::unexpected(std::move(valid.error()));
  }
  return std::optional<std::string>(std::move(*valid));
}

RorovEndpointsReply rorov_endpoints_reply(const AiConfig& config) {
  // The two parts can differ: with an environment override in force, `effective` shows it while
  // `saved` still shows the stored address.
  return RorovEndpointsReply{resolve_rorov_endpoints(config.rorov_endpoints),
                             config.rorov_endpoints.value_or(RorovEndpoints{})};
}

}  // namespace zorvik::aicore
