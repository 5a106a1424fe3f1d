#include "social/post_runner.hpp"

#include "core/test_point.hpp"
#include "social/client/social_client.hpp"
#include "social/tiktok/tiktok_upload.hpp"
#include "social/youtube/youtube_upload.hpp"

#include <unistd.h>

#include <cerrno>
#include <exception>
#include <system_error>

namespace zorvik::social {
namespace {

void finish_post_job(PostJob& job, SocialResult<PostResult> outcome) {
  std::lock_guard lock(job.mutex);
  job.sent = job.live_sent.load();
  if (!outcome) {
    job.state = outcome.error().code == "social_cancelled" ? "cancelled" : "failed";
    job.error = std::move(outcome.error());
    return;
  }
  job.state = outcome->state == "processing" ? "processing" : "done";
  job.result = std::move(*outcome);
}

std::string system_error_text(int error) {
  return std::error_code(error, std::generic_category()).message();
}

}  // namespace

void social_upload_job(UploadJob upload) {
  SocialResult<PostResult> outcome = std::unexpected(internal_error("post job"));
  try {
    outcome = upload.request.platform == SocialPlatform::youtube ? youtube_upload(upload)
                                                                 : tiktok_upload(upload);
  } catch (const std::exception& error) {
    // A job that ended without an outcome would stay "uploading" for good.
    outcome = std::unexpected(internal_error(error.what()));
  }
  finish_post_job(*upload.job, std::move(outcome));
}

SocialResult<std::string> read_file_range(const UploadJob& upload, std::uint64_t offset,
                                          std::uint64_t length) {
  std::string bytes(static_cast<std::size_t>(length), '\0');
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    const ssize_t got = ::pread(upload.file->fd.get(), bytes.data() + filled, bytes.size() - filled,
                                static_cast<off_t>(offset + filled));
    if (got < 0) {
      if (errno == EINTR) {
        continue;
      }
      return std::unexpected(file_error(system_error_text(errno)));
    }
    if (got == 0) {
      return std::unexpected(file_error("early eof"));
    }
    filled += static_cast<std::size_t>(got);
  }
  return bytes;
}

std::chrono::milliseconds retry_delay(const SocialClient& client, unsigned n) {
  return client.timings().retry_base * (std::int64_t{1} << n);
}

bool wait_delay(const UploadJob& upload, std::chrono::milliseconds delay) {
  core::test_point(kPostWaitsPoint);
  return upload.cancel().wait_for(delay);
}

}  // namespace zorvik::social
