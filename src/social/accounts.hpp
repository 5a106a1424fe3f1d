// Connections and their tokens. The back end keeps one thing per connected YouTube channel or
// TikTok account: its `TokenSet`, as compact JSON in the credential store under "social." and
// the connection id. It keeps no list of connections; the page keeps each `SocialAccount` with
// its channel and passes the id back in every later social command.
#pragma once

#include "core/record.hpp"
#include "social/platform.hpp"
#include "social/social_error.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik::social {

class SocialClient;

// "tt-" or "yt-" and 16 lower-case hex digits of 8 bytes from the OS's random source.
std::string new_social_id(SocialPlatform platform);
// "tt-" or "yt-" and exactly 16 of 0-9 and a-f; the prefix is not compared with any platform.
bool connection_id_valid(std::string_view id);
// "social." followed by the id: the credential-store entry of a connection.
std::string token_entry_name(std::string_view connection_id);

struct TokenSet {
  SocialPlatform platform = SocialPlatform::tiktok;
  std::string access;
  std::optional<std::string> refresh;  // none when the platform gave none
  // Whole seconds since 1970 when the access token expires; 0 when no lifetime was given.
  std::uint64_t expires_at = 0;
  std::optional<std::uint64_t> refresh_expires_at;
  // As the token endpoint returned them: comma-separated for TikTok, space-separated for Google.
  std::string scope;
  std::string account;  // TikTok open id or YouTube channel id; may be empty

  bool operator==(const TokenSet&) const = default;
  static const core::record::Table& fields();
};

// The connection's tokens, or none when there is no entry or it is not a readable `TokenSet`.
// `social_bad_request` for a malformed id, `social_internal` when the store cannot be read.
SocialResult<std::optional<TokenSet>> load_token_set(const SocialClient& client,
                                                     std::string_view connection_id);
// Replaces the entry (the id is not checked here); `social_internal` when it cannot be written.
SocialResult<void> save_token_set(const SocialClient& client, std::string_view connection_id,
                                  const TokenSet& tokens);
// Removes the entry; a malformed id or a missing entry is success without more ado.
SocialResult<void> delete_token_set(const SocialClient& client, std::string_view connection_id);

// What `social_connect` hands the page.
struct SocialAccount {
  std::string id;
  SocialPlatform platform = SocialPlatform::tiktok;
  std::string account_id;  // may be empty
  std::string name;
  std::optional<std::string> handle;  // null when the platform gave none
  bool analytics = false;             // a YouTube grant that includes Analytics read access
  std::uint64_t connected_at = 0;     // ms since 1970

  static const core::record::Table& fields();
};

struct PlatformSetup {
  SocialPlatform platform = SocialPlatform::tiktok;
  bool configured = false;  // the build carries the platform's client
  static const core::record::Table& fields();
};

// The reply of `social_status`: the switch, and TikTok then YouTube.
struct SocialStatus {
  bool live = false;
  std::vector<PlatformSetup> platforms;
  static const core::record::Table& fields();
};

SocialStatus social_status(const SocialClient& client, bool live);

// Revokes the grant at the platform (best effort, the tokens as stored) and deletes the entry.
// An invalid or unknown id sends nothing and deletes nothing; only a failed deletion fails.
SocialResult<void> social_disconnect(const SocialClient& client, std::string_view connection_id);

}  // namespace zorvik::social
