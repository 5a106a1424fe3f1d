// The two base addresses of the Rorov service (account API and relay): built in, overridden by
// the settings file, overridden again by an environment variable for testing another
// deployment. Resolved afresh at every use; nothing is kept between calls.
#pragma once

#include "aicore/ai_error.hpp"
#include "aicore/ai_settings.hpp"
#include "core/record.hpp"

#include <nlohmann/json_fwd.hpp>

#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace zorvik::aicore {

// The deployment's built-in bases, https and without a trailing "/".
inline constexpr std::string_view kDefaultAccountApi =
    "https://qzxvtwkrnplmjhgfdsaye.db.zorvik.app/functions/v1/rorov-account-service";
inline constexpr std::string_view kDefaultRelay =
    "https://relay.rorov.zorvik.app/functions/v1/relay-prod";

// Read by exactly these names (not through the ZORVIK_ override scheme).
inline constexpr char kAccountApiEnv[] = "ZV_ROROV_ACCOUNT_API";
inline constexpr char kRelayEnv[] = "ZV_ROROV_RELAY";

enum class EndpointSource : std::uint8_t { default_ = 1, settings, env };
std::string_view endpoint_source_id(EndpointSource source);  // "default", "settings", "env"
core::record::Words record_words(EndpointSource);

struct ResolvedEndpoint {
  std::string address;
  EndpointSource source = EndpointSource::default_;

  bool operator==(const ResolvedEndpoint&) const = default;
};

struct ResolvedEndpoints {
  std::string account_api;
  std::string relay;
  EndpointSource account_api_source = EndpointSource::default_;
  EndpointSource relay_source = EndpointSource::default_;

  bool operator==(const ResolvedEndpoints&) const = default;
  // {accountApi, relay, accountApiSource, relaySource}.
  static const core::record::Table& fields();
};

// The environment variable when it is set, valid UTF-8, not blank and passes
// `validate_endpoint_url`; else the saved address when it passes; else the built-in base.
ResolvedEndpoint resolve_endpoint(const char* variable, const std::optional<std::string>& saved,
                                  std::string_view builtin);

// Both addresses, each resolved on its own.
ResolvedEndpoints resolve_rorov_endpoints(const std::optional<RorovEndpoints>& saved);

// The settings' overrides resolved; `internal` "เกิดข้อผิดพลาดในแอป: <folder error>" when the
// settings folder cannot be found.
AiResult<ResolvedEndpoints> rorov_endpoints_for_app();

// Writes `member` into `object` as {accountApi, relay, accountApiSource, relaySource}.
void serialize_resolved_endpoints(nlohmann::ordered_json& object, std::string_view member,
                                  const ResolvedEndpoints& endpoints);

// True while either effective address is still the built-in one: the service is then not
// reachable and relayed calls are refused.
bool rorov_endpoints_are_builtin(const ResolvedEndpoints& endpoints);

// An endpoint command's argument: absent or blank gives none (the override is removed),
// otherwise `validate_endpoint_url` of the trimmed text.
std::expected<std::optional<std::string>, std::string> normalize_endpoint_arg(
    const std::optional<std::string>& text);

// The reply of the endpoint commands.
struct RorovEndpointsReply {
  ResolvedEndpoints effective;
  RorovEndpoints saved;  // {} when nothing is saved

  // {effective, saved, defaultAccountApi, defaultRelay}.
  static const core::record::Table& fields();
};

RorovEndpointsReply rorov_endpoints_reply(const AiConfig& config);

}  // namespace zorvik::aicore
