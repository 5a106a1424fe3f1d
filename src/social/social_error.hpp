// `SocialError`, the rejection of every social command and the failure a posting job keeps, and
// the one table of its codes with their Thai messages: every social error is made here, so each
// message is written once. `retry` tells the page whether the same action may work later.
#pragma once

#include "core/record.hpp"
#include "social/platform.hpp"

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace zorvik::social {

struct SocialError {
  std::string code;  // "social_…"
  std::string message;
  bool retry = false;

  bool operator==(const SocialError&) const = default;
  // {code, message, retry}, all three always written.
  static const core::record::Table& fields();
};

template <typename T>
using SocialResult = std::expected<T, SocialError>;

// The five gated commands while direct posting is switched off.
SocialError social_off_error();
// The build carries no OAuth client of the platform.
SocialError not_configured_error(SocialPlatform platform);
// A stored token set could not be read, encoded or written; `detail` is the underlying text.
SocialError internal_error(std::string_view detail);

// Accounts and posts.
SocialError bad_connection_error();  // a malformed connection id
SocialError no_account_error();      // a post request names no valid account
SocialError reconnect_error(SocialPlatform platform);
SocialError file_error(std::string_view reason);  // `social_file_error`: the clip cannot be used
SocialError privacy_missing_error();
SocialError branded_self_only_error();
SocialError youtube_title_missing_error();

// The reasons of `file_error` that the post checks give.
inline constexpr std::string_view kFileNotVideo = "ต้องเป็นไฟล์ MP4 ของคลิป";
inline constexpr std::string_view kFileNoProjectsFolder = "ไม่พบโฟลเดอร์โปรเจกต์";
inline constexpr std::string_view kFileMissing = "ไม่พบไฟล์คลิป";
inline constexpr std::string_view kFileOutsideProjects = "โพสต์ได้เฉพาะไฟล์ที่ Zorvik ตัดต่อ";
inline constexpr std::string_view kFileEmpty = "ไฟล์ว่าง";
inline constexpr std::string_view kFileTooLarge = "ไฟล์ใหญ่เกิน 4 GB";

// Sign-in.
SocialError connect_cancelled_error();
SocialError browser_wait_timeout_error();
SocialError state_mismatch_error();
SocialError sign_in_refused_error();
SocialError sign_in_without_code_error();
SocialError sign_in_failed_error(std::string_view detail);
SocialError browser_error();
SocialError broker_not_ready_error();
SocialError tiktok_token_server_error();
SocialError tiktok_token_refused_error(std::string_view error);
SocialError tiktok_no_token_error();
SocialError google_no_token_error();
SocialError tiktok_connect_scope_error();
SocialError youtube_connect_scope_error();

// Transport.
SocialError request_timeout_error();
SocialError network_error();
// A request the posting job's cancel stopped; each flow answers with its own cancel message.
SocialError request_cancelled_error();

// What the platforms' replies say (the classifiers of social_http.hpp choose among these).
SocialError rate_error();
SocialError tiktok_post_scope_error();
SocialError youtube_upload_scope_error();
SocialError app_cap_error();
SocialError tiktok_daily_cap_error();
SocialError youtube_daily_cap_error();
SocialError tiktok_privacy_mismatch_error();
SocialError banned_error();
SocialError private_only_error();
SocialError tiktok_invalid_param_error(std::string_view detail);
SocialError youtube_quota_error();
SocialError no_channel_error();
SocialError youtube_invalid_title_error();
SocialError youtube_invalid_tags_error();
SocialError youtube_invalid_description_error();
SocialError tiktok_server_error();
SocialError youtube_server_error();
// "… ตอบกลับผิดปกติ (รหัส {status}{ · code})"; the code is left out when empty.
SocialError tiktok_http_error(int status, std::string_view code);
SocialError youtube_http_error(int status, std::string_view reason);

// Uploads.
SocialError youtube_no_location_error();
SocialError youtube_bad_location_error();
SocialError youtube_no_video_id_error();
SocialError youtube_upload_expired_error();
SocialError youtube_post_cancelled_error();
SocialError tiktok_no_publish_id_error();
SocialError tiktok_no_upload_url_error();
SocialError tiktok_bad_upload_url_error();
SocialError tiktok_upload_expired_error();
SocialError tiktok_upload_server_error();
SocialError tiktok_file_refused_error(int status);
SocialError tiktok_post_cancelled_error();
// TikTok's publish failed with `reason` ("/data/fail_reason", possibly empty).
SocialError tiktok_publish_failed_error(std::string_view reason);

}  // namespace zorvik::social
