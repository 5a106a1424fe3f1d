#include "social/posts.hpp"

#include "core/app_error.hpp"
#include "core/ascii_text.hpp"
#include "core/clock.hpp"
#include "core/runtime.hpp"
#include "core/utf8.hpp"
#include "social/accounts.hpp"
#include "social/client/social_client.hpp"
#include "social/client/social_http.hpp"
#include "social/oauth/token_refresh.hpp"
#include "social/post_runner.hpp"
#include "storage/data_dir.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <map>

namespace zorvik::social {
namespace {

struct PostRegistry {
  std::mutex mutex;  // post_jobs_lock
  std::map<std::string, std::shared_ptr<PostJob>, std::less<>> jobs;
};

PostRegistry& post_registry() {
  static PostRegistry registry;
  return registry;
}

std::shared_ptr<PostJob> find_post_job(std::string_view job_id) {
  const std::string trimmed = core::trim_unicode(job_id);
  auto& registry = post_registry();
  std::lock_guard lock(registry.mutex);
  const auto found = registry.jobs.find(trimmed);
  return found == registry.jobs.end() ? nullptr : found->second;
}

bool video_extension(const std::filesystem::path& path) {
  const std::string extension = path.extension().string();
  if (extension.size() < 2 || !core::is_valid_utf8(extension)) {
    return false;
  }
  const std::string lowered = core::ascii_lower(std::string_view(extension).substr(1));
  return lowered == "mp4" || lowered == "mov";
}

std::string new_post_job_id(SocialPlatform platform) {
  return fmt::format("post-{}-{}", core::unix_millis_now(), new_social_id(platform).substr(3, 8));
}

}  // namespace

const core::record::Table& PostRequest::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::required<&PostRequest::connection_id>("connectionId"),
      record::required<&PostRequest::platform>("platform"),
      record::required<&PostRequest::file_path, &record::read_path>("filePath"),
      record::required<&PostRequest::title>("title"),
      record::defaulted<&PostRequest::description>("description"),
      record::required<&PostRequest::privacy>("privacy"),
      record::defaulted<&PostRequest::tags>("tags"),
      record::defaulted<&PostRequest::made_for_kids>("madeForKids"),
      record::defaulted<&PostRequest::synthetic>("synthetic"),
      record::optional<&PostRequest::notify_subscribers>("notifySubscribers"),
      record::defaulted<&PostRequest::allow_comment>("allowComment"),
      record::defaulted<&PostRequest::allow_duet>("allowDuet"),
      record::defaulted<&PostRequest::allow_stitch>("allowStitch"),
      record::defaulted<&PostRequest::brand_organic>("brandOrganic"),
      record::defaulted<&PostRequest::brand_content>("brandContent"),
      record::optional<&PostRequest::cover_ms>("coverMs"),
      record::optional<&PostRequest::handle>("handle"),
  };
  static constexpr record::Table kTable{"PostRequest", kFields};
  return kTable;
}

const core::record::Table& PostResult::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::written<&PostResult::remote_id>("remoteId"),
      record::written<&PostResult::post_id>("postId"),
      record::written<&PostResult::url>("url"),
      record::written<&PostResult::state>("state"),
      record::written<&PostResult::privacy>("privacy"),
  };
  static constexpr record::Table kTable{"PostResult", kFields};
  return kTable;
}

const core::record::Table& PostStatus::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::written<&PostStatus::id>("id"),         record::written<&PostStatus::state>("state"),
      record::written<&PostStatus::sent>("sent"),     record::written<&PostStatus::total>("total"),
      record::written<&PostStatus::result>("result"), record::written<&PostStatus::error>("error"),
  };
  static constexpr record::Table kTable{"PostStatus", kFields};
  return kTable;
}

bool tiktok_privacy_level(std::string_view privacy) {
  static constexpr std::array<std::string_view, 4> kLevels = {
      "PUBLIC_TO_EVERYONE", "MUTUAL_FOLLOW_FRIENDS", "FOLLOWER_OF_CREATOR", "SELF_ONLY"};
  return std::ranges::find(kLevels, privacy) != kLevels.end();
}

SocialResult<void> check_tiktok_privacy(const PostRequest& request) {
  if (!tiktok_privacy_level(request.privacy)) {
    return std::unexpected(privacy_missing_error());
  }
  if (request.privacy == "SELF_ONLY" && request.brand_content) {
    return std::unexpected(branded_self_only_error());
  }
  return {};
}

SocialResult<PostFile> check_post_file(std::string_view file_path) {
  auto root = storage::projects_root();
  if (!root) {
    return std::unexpected(file_error(root.error()));
  }
  const std::filesystem::path path(core::trim_unicode(file_path));
  if (!path.is_absolute() || !video_extension(path)) {
    return std::unexpected(file_error(kFileNotVideo));
  }
  std::error_code error;
  if (!std::filesystem::exists(*root, error)) {
    return std::unexpected(file_error(kFileNoProjectsFolder));
  }
  if (!std::filesystem::exists(path, error)) {
    return std::unexpected(file_error(kFileMissing));
  }
  // Checked and opened in one step below the root, so a link that leads out is refused however
  // it is swapped in, and a FIFO does not hold the start up.
  auto opened = core::open_checked_file(*root, path);
  if (!opened) {
    return std::unexpected(file_error(
        opened.error() == core::CheckedFileRefusal::outside ? kFileOutsideProjects : kFileMissing));
  }
  const std::uint64_t size = opened->size();
  if (size == 0) {
    return std::unexpected(file_error(kFileEmpty));
  }
  if (size > kMaxPostBytes) {
    return std::unexpected(file_error(kFileTooLarge));
  }
  return PostFile{std::make_shared<const core::CheckedFile>(std::move(*opened)), size};
}

SocialResult<std::string> social_post_start(std::shared_ptr<const SocialClient> client,
                                            PostRequest request) {
  if (!connection_id_valid(request.connection_id)) {
    return std::unexpected(no_account_error());
  }
  if (request.platform == SocialPlatform::tiktok) {
    if (auto privacy = check_tiktok_privacy(request); !privacy) {
      return std::unexpected(std::move(privacy.error()));
    }
  }
  auto file = check_post_file(request.file_path);
  if (!file) {
    return std::unexpected(std::move(file.error()));
  }
  // The token is only proven usable here; the job obtains its own before each request.
  if (auto tokens = refresh_social_token(*client, request.connection_id, request.platform, false,
                                         no_cancel());
      !tokens) {
    return std::unexpected(std::move(tokens.error()));
  }
  auto job = std::make_shared<PostJob>();
  job->id = new_post_job_id(request.platform);
  job->total = file->size;
  {
    auto& registry = post_registry();
    std::lock_guard lock(registry.mutex);
    registry.jobs.insert_or_assign(job->id, job);
  }
  UploadJob upload{
      .request = std::move(request),
      .file = std::move(file->file),
      .total = file->size,
      .client = std::move(client),
      .job = job,
  };
  core::Runtime::instance().spawn_blocking(
      [upload = std::move(upload)]() mutable { social_upload_job(std::move(upload)); });
  return job->id;
}

std::optional<PostStatus> social_post_status(std::string_view job_id) {
  const auto job = find_post_job(job_id);
  if (!job) {
    return std::nullopt;
  }
  std::lock_guard lock(job->mutex);
  PostStatus status{job->id, job->state, job->sent, job->total, job->result, job->error};
  if (status.state == "uploading") {
    status.sent = job->live_sent.load();
  }
  return status;
}

void social_post_cancel(std::string_view job_id) {
  if (const auto job = find_post_job(job_id)) {
    job->cancel.set();
  }
}

}  // namespace zorvik::social
