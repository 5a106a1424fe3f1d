// The posting job: the background task `social_post_start` spawns for one accepted request. It
// runs the platform's upload (youtube/youtube_upload.hpp, tiktok/tiktok_upload.hpp), raises the
// job's live byte count as the platform confirms bytes, and writes the outcome into the `PostJob`
// once, at the end. Its cancel flag reaches every request, token renewal and wait of the flows,
// so a cancel ends the one under way at once and nothing more is sent.
#pragma once

#include "core/checked_file.hpp"
#include "social/posts.hpp"

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

namespace zorvik::social {

// What the job owns while it runs.
struct UploadJob {
  PostRequest request;
  // The clip as it was opened when the request was accepted; shared, as the job's task is
  // copied where it is spawned.
  std::shared_ptr<const core::CheckedFile> file;
  std::uint64_t total = 0;  // the file's size when the request was accepted
  std::shared_ptr<const SocialClient> client;
  std::shared_ptr<PostJob> job;

  bool cancelled() const { return job->cancel.flag().is_set(); }
  // What every request and wait of the job watches.
  core::CancelFlag cancel() const { return job->cancel.flag(); }
  // The bytes the platform has confirmed; the last value written wins.
  void report_sent(std::uint64_t bytes) const { job->live_sent.store(bytes); }
};

// Runs the flow of the request's platform and finishes the job.
void social_upload_job(UploadJob upload);

// Exactly `length` bytes from `offset`, read from the clip opened when the post started (never
// from its name again); `social_file` with the system's text (or "early eof" for a file that
// became shorter).
SocialResult<std::string> read_file_range(const UploadJob& upload, std::uint64_t offset,
                                          std::uint64_t length);

// The retry base times 2^n.
std::chrono::milliseconds retry_delay(const SocialClient& client, unsigned n);

// Waits out a retry or poll delay, or until the job is cancelled; whether it was.
bool wait_delay(const UploadJob& upload, std::chrono::milliseconds delay);

// Test point: a posting job about to wait out a delay.
inline constexpr std::string_view kPostWaitsPoint = "social.post.waits";

}  // namespace zorvik::social
