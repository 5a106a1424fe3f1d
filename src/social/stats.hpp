// How posted videos are doing: views, likes, comments, shares, watch time and length of up to 200
// posts of one connection per call, from the YouTube Data and Analytics APIs or TikTok's video
// query. Every number may be unknown; posts the platform does not return are marked `missing`.
#pragma once

#include "core/record.hpp"
#include "social/social_error.hpp"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik::social {

class SocialClient;

struct PostStats {
  std::string id;
  std::optional<std::uint64_t> views{};
  std::optional<std::uint64_t> likes{};
  std::optional<std::uint64_t> comments{};
  std::optional<std::uint64_t> shares{};
  std::optional<double> avg_view_sec{};
  std::optional<double> avg_view_pct{};
  std::optional<double> duration_sec{};
  std::uint64_t at = 0;  // ms since 1970, the same for every record of one call
  bool missing = false;

  static const core::record::Table& fields();
};

inline constexpr std::size_t kMaxStatsIds = 200;

// The ids trimmed, those of 1 to 64 ASCII letters, digits, "-" and "_" kept, at most 200.
std::vector<std::string> kept_stats_ids(const std::vector<std::string>& ids);

// Seconds of an ISO 8601 duration as YouTube writes it ("PT1M5S", "P1DT2H"); none when it
// cannot be read.
std::optional<double> youtube_duration_seconds(const nlohmann::json& value);

// A member that is a whole number that is not negative, or a text of decimal digits (one leading
// "+" allowed) that fits 64 bits; none otherwise.
std::optional<std::uint64_t> json_u64(const nlohmann::json& value, std::string_view member);

// "YYYY-MM-DD" (UTC) of a time in seconds since 1970.
std::string utc_date(std::uint64_t unix_secs);

// The YouTube and TikTok halves (youtube/youtube_stats.cpp, tiktok/tiktok_stats.cpp).
SocialResult<std::vector<PostStats>> youtube_stats(const SocialClient& client,
                                                   std::string_view connection_id,
                                                   const std::vector<std::string>& ids,
                                                   const std::optional<std::string>& since);
SocialResult<std::vector<PostStats>> tiktok_stats(const SocialClient& client,
                                                  std::string_view connection_id,
                                                  const std::vector<std::string>& ids);

// `social_stats` once the switch has passed.
SocialResult<std::vector<PostStats>> social_stats(const SocialClient& client,
                                                  std::string_view connection_id,
                                                  SocialPlatform platform,
                                                  const std::vector<std::string>& ids,
                                                  const std::optional<std::string>& since);

}  // namespace zorvik::social
