// What a connected TikTok account may do before a post is composed: its names, the privacy
// levels it may choose, the interactions it has switched off and the longest video it may post.
#pragma once

#include "core/record.hpp"

#include <nlohmann/json_fwd.hpp>
#include "social/social_error.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik::social {

class SocialClient;

struct CreatorInfo {
  std::string nickname;
  std::string username;
  std::vector<std::string> privacy_options;  // only the four known levels, in TikTok's order
  bool comment_disabled = false;
  bool duet_disabled = false;
  bool stitch_disabled = false;
  std::optional<std::uint64_t> max_duration_sec;

  static const core::record::Table& fields();
};

// TikTok's creator-info reply read leniently: a missing or mistyped field takes its default.
CreatorInfo creator_info_of(const nlohmann::json& body);

// `social_tiktok_creator` once the switch has passed (the id trimmed, always a TikTok account).
SocialResult<CreatorInfo> social_tiktok_creator(const SocialClient& client,
                                                std::string_view connection_id);

}  // namespace zorvik::social
