/*
 * Asks TikTok what the connected creator may do and turns the reply into a CreatorInfo.
 * social_tiktok_creator sends one POST without a body, lets check_tiktok_reply sort out refusals,
 * and hands the checked JSON to creator_info_of. Errors arise only in the request and that check;
 * the reading after them cannot fail, it only falls back to defaults.
 */
#include "social/tiktok/creator_info.hpp"

#include "core/app_error.hpp"
#include "core/json.hpp"
#include "social/client/authorized_send.hpp"
#include "social/client/social_client.hpp"
#include "social/posts.hpp"

namespace zorvik::social {
namespace {

// An absent key and a value of another type both read as empty text, so one odd member does not
// spoil the rest of the record.
std::string creator_text(const nlohmann::json& data, std::string_view key) {
  const auto found = data.find(key);
  return found != data.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// Only a JSON true counts; the text "true" or the number 1 reads as false.
bool creator_flag(const nlohmann::json& data, std::string_view key) {
  const auto found = data.find(key);
  return found != data.end() && found->is_boolean() && found->get<bool>();
}

}  // namespace

const core::record::Table& CreatorInfo::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::written<&CreatorInfo::nickname>("nickname"),
      record::written<&CreatorInfo::username>("username"),
      record::written<&CreatorInfo::privacy_options>("privacyOptions"),
      record::written<&CreatorInfo::comment_disabled>("commentDisabled"),
      record::written<&CreatorInfo::duet_disabled>("duetDisabled"),
      record::written<&CreatorInfo::stitch_disabled>("stitchDisabled"),
      record::written<&CreatorInfo::max_duration_sec>("maxDurationSec"),
  };
  static constexpr record::Table kTable{"CreatorInfo", kFields};
  return kTable;
}

CreatorInfo creator_info_of(const nlohmann::json& body) {
  CreatorInfo info;
  // The order matters: indexing a const JSON object with a key it lacks is undefined, so
  // `contains` must come before `body["data"]`.
  if (!body.is_object() || !body.contains("data") || !body["data"].is_object()) {
    return info;
  }
  const nlohmann::json& data = body["data"];
  info.nickname = creator_text(data, "creator_nickname");
  info.username = creator_text(data, "creator_username");
  if (const auto options = data.find("privacy_level_options");
      options != data.end() && options->is_array()) {
    for (const auto& option : *options) {
      // The type test comes first because get<std::string>() throws on anything but text. Levels
      // that tiktok_privacy_level does not recognise are dropped, and the others keep the order of
      // the reply.
      if (option.is_string() && tiktok_privacy_level(option.get<std::string>())) {
        info.privacy_options.push_back(option.get<std::string>());
      }
    }
  }
  info.comment_disabled = creator_flag(data, "comment_disabled");
  info.duet_disabled = creator_flag(data, "duet_disabled");
  info.stitch_disabled = creator_flag(data, "stitch_disabled");
  // With no limit in the reply the field stays none, which differs from a limit of 0.
  if (const auto limit = data.find("max_video_post_duration_sec"); limit != data.end()) {
    info.max_duration_sec = core::json_non_negative(*limit);
  }
  return info;
}

SocialResult<CreatorInfo> social_tiktok_creator(const SocialClient& client,
                                                std::string_view connection_id) {
  const std::string url =
      client.endpoints().tiktok_api_base + "/v2/post/publish/creator_info/query/";
  auto reply = send_with_renewal(
      client, core::trim_unicode(connection_id), SocialPlatform::tiktok,
      [&](const std::string& access) {
        // The header is built inside the callback, so each attempt carries the access token it was
        // called with.
        return social_request(core::http::Method::post, url,
                              {bearer_header(access), {"content-type", std::string(kJsonUtf8)}});
      },
      kApiTimeout, no_cancel());
  if (!reply) {
    return std::unexpected(std::move(reply.error()));
  }
  auto checked = check_tiktok_reply(*reply);
  if (!checked) {
    return std::unexpected(std::move(checked.error()));
  }
  return creator_info_of(*checked);
}

}  // namespace zorvik::social
