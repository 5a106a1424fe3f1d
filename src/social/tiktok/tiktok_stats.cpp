/*
 * Reads the counts and length of TikTok videos in batches and returns one record per requested id,
 * in the order of the request. Each batch is one POST whose reply is searched for every id in it,
 * so the order of TikTok's list does not matter. An id with no match keeps its record, marked
 * missing. A failed batch fails the whole call, and records from earlier batches are dropped.
 */
#include "core/clock.hpp"
#include "core/json.hpp"
#include "social/client/authorized_send.hpp"
#include "social/client/social_client.hpp"
#include "social/stats.hpp"

namespace zorvik::social {
namespace {

// The largest number of ids in one request: 45 ids go out as 20, 20 and 5.
constexpr std::size_t kTikTokStatsBatch = 20;

// A string id compared byte for byte; any other JSON value through its compact text.
bool same_video(const nlohmann::json& id, const std::string& wanted) {
  if (id.is_string()) {
    return id.get_ref<const std::string&>() == wanted;
  }
  // A numeric id 7301 dumps as 7301 without quotes, so it matches the wanted "7301".
  return id.dump() == wanted;
}

std::optional<std::uint64_t> tiktok_count(const nlohmann::json& video, std::string_view member) {
  const auto found = video.find(member);
  // Only JSON numbers count here; digits sent as text give none, unlike json_u64.
  if (found == video.end() || !found->is_number()) {
    return std::nullopt;
  }
  return core::json_non_negative(*found);
}

}  // namespace

SocialResult<std::vector<PostStats>> tiktok_stats(const SocialClient& client,
                                                  std::string_view connection_id,
                                                  const std::vector<std::string>& ids) {
  // Taken once before the loop, so records of different batches carry the same time.
  const std::uint64_t at = core::unix_millis_now();
  const std::string url =
      client.endpoints().tiktok_api_base +
      "/v2/video/query/?fields=id,view_count,like_count,comment_count,share_count,duration";
  std::vector<PostStats> records;
  // With no ids the loop sends nothing and the result is an empty list.
  for (std::size_t start = 0; start < ids.size(); start += kTikTokStatsBatch) {
    const std::size_t stop = std::min(ids.size(), start + kTikTokStatsBatch);
    nlohmann::ordered_json body;
    body["filters"]["video_ids"] =
        std::vector<std::string>(ids.begin() + static_cast<std::ptrdiff_t>(start),
                                 ids.begin() + static_cast<std::ptrdiff_t>(stop));
    const std::string text = body.dump();
    auto reply = send_with_renewal(
        client, connection_id, SocialPlatform::tiktok,
        [&](const std::string& access) {
          return social_request(core::http::Method::post, url,
                                {bearer_header(access), {"content-type", std::string(kJsonUtf8)}},
                                text);
        },
        kApiTimeout, no_cancel());
    if (!reply) {
      return std::unexpected(std::move(reply.error()));
    }
    auto checked = check_tiktok_reply(*reply);
    if (!checked) {
      return std::unexpected(std::move(checked.error()));
    }
    const nlohmann::json* videos = json_at(*checked, "/data/videos");
    for (std::size_t i = start; i < stop; ++i) {
      // Each record starts as missing and is cleared only by a match. An id listed twice gets two
      // records.
      PostStats record{.id = ids[i], .at = at, .missing = true};
      if (videos != nullptr && videos->is_array()) {
        for (const auto& video : *videos) {
          // An entry that is not an object or has no id is skipped; both tests must precede
          // `video["id"]`.
          if (!video.is_object() || !video.contains("id") || !same_video(video["id"], ids[i])) {
            continue;
          }
          record.views = tiktok_count(video, "view_count");
          record.likes = tiktok_count(video, "like_count");
          record.comments = tiktok_count(video, "comment_count");
          record.shares = tiktok_count(video, "share_count");
          if (const auto duration = video.find("duration");
              duration != video.end() && duration->is_number()) {
            record.duration_sec = duration->get<double>();
          }
          record.missing = false;
          // The first match wins, and later entries with the same id are ignored.
          break;
        }
      }
      records.push_back(std::move(record));
    }
  }
  return records;
}

}  // namespace zorvik::social
