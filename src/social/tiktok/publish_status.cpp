/*
 * Finds out how a post stands and expresses it as a PostResult or an error. For TikTok it sends
 * one status request and maps the answer to three outcomes: failed becomes an error, complete
 * becomes "published", and everything else stays "processing". For YouTube the result is built
 * from the id alone. Nothing here waits or repeats, so a caller that wants the final outcome has
 * to ask again.
 */
#include "social/tiktok/publish_status.hpp"

#include "core/app_error.hpp"
#include "core/json.hpp"
#include "social/client/authorized_send.hpp"
#include "social/client/social_client.hpp"

#include <fmt/format.h>

namespace zorvik::social {
namespace {

// TikTok's own spelling first; the correct one only when the first finds nothing at all.
std::optional<std::string> public_post_id(const nlohmann::json& body) {
  const nlohmann::json* value = json_at(body, "/data/publicaly_available_post_id/0");
  if (value == nullptr) {
    value = json_at(body, "/data/publicly_available_post_id/0");
  }
  if (value == nullptr) {
    return std::nullopt;
  }
  // The id may come as text or as a number; a number such as 7301 becomes "7301". A value of
  // another type gives none, even when the other spelling is present as well.
  if (value->is_string()) {
    return value->get<std::string>();
  }
  if (const auto number = core::json_non_negative(*value)) {
    return std::to_string(*number);
  }
  return std::nullopt;
}

}  // namespace

SocialResult<PostResult> tiktok_publish_status(const SocialClient& client,
                                               std::string_view connection_id,
                                               std::string_view publish_id, std::string_view handle,
                                               const core::CancelFlag& cancel) {
  const std::string url = client.endpoints().tiktok_api_base + "/v2/post/publish/status/fetch/";
  nlohmann::ordered_json body;
  body["publish_id"] = std::string(publish_id);
  const std::string text = body.dump();
  auto reply = send_with_renewal(
      client, connection_id, SocialPlatform::tiktok,
      [&](const std::string& access) {
        return social_request(core::http::Method::post, url,
                              {bearer_header(access), {"content-type", std::string(kJsonUtf8)}},
                              text);
      },
      kApiTimeout, cancel);
  if (!reply) {
    return std::unexpected(std::move(reply.error()));
  }
  auto checked = check_tiktok_reply(*reply);
  if (!checked) {
    return std::unexpected(std::move(checked.error()));
  }
  // "processing" is the starting state, so a missing status or one not named below leaves the post
  // pending rather than failed. The polling in await_tiktok_publish compares against this exact
  // word.
  PostResult result{.remote_id = std::string(publish_id), .state = "processing"};
  const auto status = json_text_at(*checked, "/data/status");
  // A failed publish is returned as an error, never as a state. With no reason in the reply, an
  // empty one is passed on.
  if (status == "FAILED") {
    return std::unexpected(tiktok_publish_failed_error(
        json_text_at(*checked, "/data/fail_reason").value_or(std::string())));
  }
  if (status == "PUBLISH_COMPLETE") {
    // Completion does not depend on the id: a reply without one is still "published", with
    // `post_id` and `url` left none.
    result.state = "published";
    result.post_id = public_post_id(*checked);
    if (result.post_id) {
      // For post 7301 and handle "ana" the path is "/@ana/video/7301"; with an empty handle it is
      // "/video/7301".
      result.url = handle.empty()
                       ? fmt::format("{}/video/{}", kTikTokWebSite, *result.post_id)
                       : fmt::format("{}/@{}/video/{}", kTikTokWebSite, handle, *result.post_id);
    }
  }
  return result;
}

SocialResult<PostResult> social_post_check(const SocialClient& client,
                                           std::string_view connection_id, SocialPlatform platform,
                                           std::string_view remote_id,
                                           const std::optional<std::string>& handle) {
  if (platform == SocialPlatform::youtube) {
    // The id serves as both the remote id and the post id, exactly as passed in; only the TikTok
    // branch below trims.
    const std::string id(remote_id);
    return PostResult{
        .remote_id = id,
        .post_id = id,
        .url = fmt::format("{}/shorts/{}", kYouTubeWebSite, id),
        .state = "published",
        .privacy = std::nullopt,
    };
  }
  // Both ids are trimmed here because tiktok_publish_status uses them as they come.
  return tiktok_publish_status(client, core::trim_unicode(connection_id),
                               core::trim_unicode(remote_id), handle.value_or(std::string()),
                               no_cancel());
}

}  // namespace zorvik::social
