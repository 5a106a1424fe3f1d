// Posting a finished video: the request the page sends, the result of a post, and the posting
// jobs. `social_post_start` checks the request, the account and the file, records a `PostJob`
// in the process-wide registry and starts the upload in the background; the page then polls
// `social_post_status` and may ask `social_post_cancel` to stop the upload. Jobs send no events
// and stay in the registry, with their final state, until the process ends.
#pragma once

#include "core/cancel.hpp"
#include "core/checked_file.hpp"
#include "core/record.hpp"
#include "social/social_error.hpp"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik::social {

class SocialClient;

// The argument `req` of `social_post_start`.
struct PostRequest {
  std::string connection_id;
  SocialPlatform platform = SocialPlatform::tiktok;
  std::string file_path;  // absolute; white space around it is ignored
  std::string title;      // YouTube: the title; TikTok: the caption
  std::string description;
  // TikTok: one of the four levels; YouTube: "public", "unlisted" or "private".
  std::string privacy;
  std::vector<std::string> tags;
  bool made_for_kids = false;
  bool synthetic = false;
  std::optional<bool> notify_subscribers{};  // none: yes
  bool allow_comment = false;
  bool allow_duet = false;
  bool allow_stitch = false;
  bool brand_organic = false;
  bool brand_content = false;
  std::optional<std::uint64_t> cover_ms{};
  std::optional<std::string> handle{};  // the TikTok user name, for the post's address

  static const core::record::Table& fields();
};

struct PostResult {
  std::string remote_id;  // YouTube's video id; TikTok's publish id
  std::optional<std::string> post_id{};
  std::optional<std::string> url{};
  std::string state;  // "published" or "processing"
  std::optional<std::string> privacy{};

  bool operator==(const PostResult&) const = default;
  static const core::record::Table& fields();
};

// One posting job, shared by the registry and the job's task.
struct PostJob {
  std::string id;
  std::uint64_t total = 0;
  // Bytes the platform has confirmed so far (the job is its one writer).
  std::atomic<std::uint64_t> live_sent{0};
  // Set by `social_post_cancel`; the job's requests and waits watch its flag and end at once.
  core::CancelSource cancel{};

  std::mutex mutex;
  std::string state = "uploading";  // then "processing", "done", "failed" or "cancelled"
  std::uint64_t sent = 0;           // the live count, stored once at the end
  std::optional<PostResult> result{};
  std::optional<SocialError> error{};
};

// The reply of `social_post_status`.
struct PostStatus {
  std::string id;
  std::string state;
  std::uint64_t sent = 0;
  std::uint64_t total = 0;
  std::optional<PostResult> result{};
  std::optional<SocialError> error{};
  static const core::record::Table& fields();
};

inline constexpr std::uint64_t kMaxPostBytes = 4'294'967'296;  // 4 GiB, itself allowed

// The four TikTok privacy levels.
bool tiktok_privacy_level(std::string_view privacy);
// `social_privacy` unless the request's TikTok level is one of the four (and not "SELF_ONLY"
// with branded content).
SocialResult<void> check_tiktok_privacy(const PostRequest& request);

// A clip that may be posted, opened once inside the projects root, and its size. Every range
// the upload sends is read from this open file, so a file renamed over its name between two
// chunks is never mixed into the video.
struct PostFile {
  std::shared_ptr<const core::CheckedFile> file;
  std::uint64_t size = 0;
};
// Steps 4 to 10 of the start: `social_file` with the first reason that applies.
SocialResult<PostFile> check_post_file(std::string_view file_path);

// Checks the request (with the switch already passed), obtains a usable token, records the job
// and starts it; the job's id.
SocialResult<std::string> social_post_start(std::shared_ptr<const SocialClient> client,
                                            PostRequest request);
// The job's state, or none for an unknown id (trimmed).
std::optional<PostStatus> social_post_status(std::string_view job_id);
// Sets the job's cancel flag when there is one.
void social_post_cancel(std::string_view job_id);

}  // namespace zorvik::social
