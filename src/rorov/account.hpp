// The account status the front end shows (who is signed in, the device's enrolment, the
// endpoints, the relay's metering of the day, the last error), the stored profile, sign-out and
// the account picture as a data: URL.
#pragma once

#include "aicore/ai_error.hpp"
#include "aicore/rorov_endpoints.hpp"
#include "core/record.hpp"
#include "rorov/session.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace zorvik::rorov {

// Where this device stands with the service.
enum class DeviceState : std::uint8_t { ready = 1, enrolling, none, failed };
core::record::Words record_words(DeviceState);

// The reply of the status commands, the sign-out and the sign-ins. The empty members are
// written as null; `endpoints` as {accountApi, relay, accountApiSource, relaySource} and
// `error` as the {code, message} record.
struct AccountStatus {
  bool signed_in = false;
  std::optional<std::string> account{};
  std::optional<std::string> email{};
  std::optional<std::string> name{};
  bool has_picture = false;
  bool machine_ok = false;
  DeviceState device = DeviceState::none;
  std::optional<RelayAccount> pellacor{};
  aicore::ResolvedEndpoints endpoints{};
  std::optional<aicore::AiError> error{};
  bool dev_login = false;

  static const core::record::Table& fields();
};

// The profile object of the service's replies; a member that is not a text of at least one
// character reads as absent.
struct Profile {
  std::optional<std::string> picture{};
  std::optional<std::string> name{};
  std::optional<std::string> given_name{};
  std::optional<std::string> family_name{};
  std::optional<std::string> email{};

  static const core::record::Table& fields();
};

// Everything but the relay part, from the key store and the session.
AccountStatus local_account_status(RorovSession& session,
                                   const aicore::ResolvedEndpoints& endpoints);

// The local status with the relay part: from the cache when under a minute old (unless `force`),
// else from GET /pellacor/me. Never fails: a failure lands in `error`.
AccountStatus fetch_account_me(RorovSession& session, const aicore::ResolvedEndpoints& endpoints,
                               bool force);

// Stores the picture address and the display name of a profile (deletes them when absent).
void save_profile(RorovSession& session, std::string_view base, const Profile& profile);

// Controls become spaces, runs of white space one space, trimmed; at most 200 characters.
std::optional<std::string> clean_display_name(std::string_view text);

DeviceState device_state(RorovSession& session, std::string_view base);

// An https address of at most 2048 bytes on one of the profile-picture hosts.
bool is_allowed_picture_url(std::string_view text);

void clear_sign_out_reason(RorovSession& session);
void clear_account_status_cache(RorovSession& session);

// The command bodies.
AccountStatus rorov_status(const std::shared_ptr<RorovSession>& session,
                           const aicore::ResolvedEndpoints& endpoints, bool rorov_mode_or_unknown);
AccountStatus rorov_refresh(RorovSession& session, const aicore::ResolvedEndpoints& endpoints);
AccountStatus rorov_sign_out(RorovSession& session, const aicore::ResolvedEndpoints& endpoints);
// The picture as "data:<type>;base64,…", or none for any failure.
std::optional<std::string> rorov_avatar(RorovSession& session,
                                        const aicore::ResolvedEndpoints& endpoints);

inline constexpr std::size_t kMaxPictureBytes = 524'288;

}  // namespace zorvik::rorov
