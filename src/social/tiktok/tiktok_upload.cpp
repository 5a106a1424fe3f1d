/*
 * Posts a video file to TikTok from start to finish. The steps run in a fixed order: check the
 * privacy choice, plan the chunks, announce post and plan in the init request, send the chunks one
 * after another to the address it returns, then poll for the outcome. The plan announced and the
 * ranges sent come from the same TikTokChunkPlan and must agree. A cancel before the last chunk is
 * through ends in an error; after that it merely ends the polling, and the post is reported as it
 * stands.
 */
#include "social/tiktok/tiktok_upload.hpp"

#include "core/try.hpp"
#include "core/utf8.hpp"
#include "social/client/authorized_send.hpp"
#include "social/client/social_client.hpp"
#include "social/tiktok/publish_status.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace zorvik::social {
namespace {

constexpr std::size_t kMaxCaptionUnits = 2200;
// Counts repeats, not attempts: a chunk is sent at most five times.
constexpr unsigned kMaxTikTokChunkRetries = 4;
constexpr std::chrono::milliseconds kMaxPollWait = std::chrono::seconds(25);

}  // namespace

TikTokChunkPlan tiktok_chunk_plan(std::uint64_t total) {
  if (total > kTikTokSingleChunkLimit) {
    // The division rounds down, so no chunk is shorter than the chunk size and the last one takes
    // the rest. For 25,000,000 bytes the count is 2: the first chunk holds 10,000,000 bytes and
    // the second 15,000,000. The lower bound of 1 keeps the count from ever being zero.
    return {kTikTokChunkBytes, std::max<std::uint64_t>(1, total / kTikTokChunkBytes)};
  }
  return {total, 1};
}

std::string tiktok_caption(std::string_view title) {
  std::size_t units = 0;
  std::size_t i = 0;
  while (i < title.size()) {
    std::size_t next = i;
    const char32_t cp = core::next_code_point(title, next);
    // Characters from U+10000 up take two UTF-16 units. After 2199 units an emoji of that range
    // would make 2201, so the caption ends before it at 2199 rather than being cut inside the
    // pair.
    const std::size_t width = cp >= 0x10000 ? 2 : 1;
    if (units + width > kMaxCaptionUnits) {
      break;
    }
    units += width;
    i = next;
  }
  // `i` is a byte offset, not a unit count, and stands just after the last character that fitted.
  return std::string(title.substr(0, std::min(i, title.size())));
}

std::string tiktok_init_document(const PostRequest& request, std::uint64_t total,
                                 const TikTokChunkPlan& plan) {
  nlohmann::ordered_json document;
  auto& post = document["post_info"];
  post["title"] = tiktok_caption(request.title);
  post["privacy_level"] = request.privacy;
  // The request says what is allowed and TikTok asks what is disabled, hence the negation in these
  // three members.
  post["disable_comment"] = !request.allow_comment;
  post["disable_duet"] = !request.allow_duet;
  post["disable_stitch"] = !request.allow_stitch;
  post["brand_content_toggle"] = request.brand_content;
  post["brand_organic_toggle"] = request.brand_organic;
  post["is_aigc"] = request.synthetic;
  // Without a chosen cover the member is left out altogether; a chosen time of 0 is still sent.
  if (request.cover_ms) {
    post["video_cover_timestamp_ms"] = *request.cover_ms;
  }
  auto& source = document["source_info"];
  source["source"] = "FILE_UPLOAD";
  source["video_size"] = total;
  source["chunk_size"] = plan.chunk_size;
  source["total_chunk_count"] = plan.chunk_count;
  return document.dump();
}

namespace {

// Where TikTok wants the file, and the name it will report the post under.
struct TikTokUploadTarget {
  std::string publish_id;
  std::string upload_url;
};

// Asks TikTok for an upload: the post's details go with the request, the reply names the target.
SocialResult<TikTokUploadTarget> start_tiktok_upload(const UploadJob& upload,
                                                     const TikTokChunkPlan& plan) {
  const PostRequest& request = upload.request;
  const SocialClient& client = *upload.client;
  const std::string init_url = client.endpoints().tiktok_api_base + "/v2/post/publish/video/init/";
  const std::string document = tiktok_init_document(request, upload.total, plan);
  const SocialResponse init = TRY(send_with_renewal(
      client, request.connection_id, SocialPlatform::tiktok,
      [&](const std::string& access) {
        return social_request(core::http::Method::post, init_url,
                              {bearer_header(access), {"content-type", std::string(kJsonUtf8)}},
                              document);
      },
      kApiTimeout, upload.cancel()));
  const auto started = TRY(check_tiktok_reply(init));
  // A reply can pass the check and still lack either member, so each absence has its own error.
  // Without the publish id the outcome could not be polled later.
  auto publish_id = json_text_at(started, "/data/publish_id");
  if (!publish_id) {
    return std::unexpected(tiktok_no_publish_id_error());
  }
  auto upload_url = json_text_at(started, "/data/upload_url");
  if (!upload_url) {
    return std::unexpected(tiktok_no_upload_url_error());
  }
  // An address that is not https is accepted only when it begins with the configured API base, so
  // a client set up with a plain http base can still upload there.
  if (!upload_url->starts_with("https://") &&
      !upload_url->starts_with(client.endpoints().tiktok_api_base)) {
    return std::unexpected(tiktok_bad_upload_url_error());
  }
  return TikTokUploadTarget{.publish_id = std::move(*publish_id),
                            .upload_url = std::move(*upload_url)};
}

// Sends the bytes [first, end) to the upload address, again after a passing fault, a bounded
// number of times.
SocialResult<void> send_tiktok_chunk(const UploadJob& upload, const std::string& upload_url,
                                     std::uint64_t first, std::uint64_t end) {
  const SocialClient& client = *upload.client;
  unsigned retries = 0;
  for (;;) {
    if (upload.cancelled()) {
      return std::unexpected(tiktok_post_cancelled_error());
    }
    // The bytes are read again for every attempt because the request takes ownership of the
    // buffer. Only one chunk is held at a time.
    auto bytes = TRY(read_file_range(upload, first, end - first));
    // The end of a content range is inclusive, hence `end - 1`: the second chunk of a 25,000,000
    // byte file is "bytes 10000000-24999999/25000000". No access token goes with it.
    auto reply = send_social_request(
        client,
        social_request(
            core::http::Method::put, upload_url,
            {{"content-type", "video/mp4"},
             {"content-range", fmt::format("bytes {}-{}/{}", first, end - 1, upload.total)}},
            std::move(bytes)),
        kChunkTimeout, upload.cancel());
    SocialError remembered;
    if (reply) {
      const int status = reply->head.status;
      if (status == 200 || status == 201 || status == 206) {
        // Progress is the offset reached in the file, not the size of this chunk, and it moves
        // only once the chunk has been accepted.
        upload.report_sent(end);
        return {};
      }
      // These two must be tested before the general branch below, which would otherwise report
      // them as a refused file. Neither is tried again.
      if (status == 403 || status == 404) {
        return std::unexpected(tiktok_upload_expired_error());
      }
      if (status < 500) {
        return std::unexpected(tiktok_file_refused_error(status));
      }
      // Only a status of 500 or more gets here; it is kept as the error to return if the repeats
      // run out.
      remembered = tiktok_upload_server_error();
    } else if (reply.error().retry) {
      remembered = std::move(reply.error());
    } else {
      return std::unexpected(std::move(reply.error()));
    }
    // `n` is the number of repeats already made. Failures with n = 0 to 3 wait and go round again;
    // the fifth failure has n = 4 and returns the remembered error without another wait.
    const unsigned n = retries++;
    if (n >= kMaxTikTokChunkRetries) {
      return std::unexpected(std::move(remembered));
    }
    // A true result means the wait was broken off by a cancel.
    if (wait_delay(upload, retry_delay(client, n))) {
      return std::unexpected(tiktok_post_cancelled_error());
    }
  }
}

// Polls the publish status until TikTok names an outcome; the post as it stands when the polls
// run out or the job is cancelled.
SocialResult<PostResult> await_tiktok_publish(const UploadJob& upload,
                                              const std::string& publish_id) {
  const PostRequest& request = upload.request;
  const SocialClient& client = *upload.client;
  PostResult so_far{.remote_id = publish_id, .state = "processing", .privacy = request.privacy};
  const std::string handle = request.handle.value_or(std::string());
  // Five times the retry base, at most 25 seconds: a base of 2 seconds gives 10, a base of 10
  // seconds gives 25. With 24 polls the waits add up to 10 minutes at most.
  const auto poll_wait = std::min(client.timings().retry_base * 5, kMaxPollWait);
  for (unsigned poll = 0; poll < kTikTokPublishPolls; ++poll) {
    // The whole file is with TikTok: a cancel now only stops waiting for the outcome, whether it
    // comes before a poll, during its wait or while a fetch is under way.
    if (upload.cancelled() || wait_delay(upload, poll_wait)) {
      break;
    }
    auto fetched =
        tiktok_publish_status(client, request.connection_id, publish_id, handle, upload.cancel());
    // The cancel is tested before the error itself, since a fetch broken off by it would otherwise
    // be reported as a failed post.
    if (!fetched && upload.cancelled()) {
      break;
    }
    if (!fetched) {
      // A passing fault uses up one of the polls but leaves the last known state in place.
      if (fetched.error().retry) {
        continue;
      }
      return std::unexpected(std::move(fetched.error()));
    }
    if (fetched->state == "processing") {
      so_far = std::move(*fetched);
      continue;
    }
    // The status query leaves `privacy` none, so the level asked for is filled in before the final
    // result goes out.
    fetched->privacy = request.privacy;
    return std::move(*fetched);
  }
  return so_far;
}

// The init and every chunk; a cancel may end it at any request or wait.
SocialResult<TikTokUploadTarget> send_tiktok_file(const UploadJob& upload) {
  const TikTokChunkPlan plan = tiktok_chunk_plan(upload.total);
  TikTokUploadTarget target = TRY(start_tiktok_upload(upload, plan));
  for (std::uint64_t chunk = 0; chunk < plan.chunk_count; ++chunk) {
    // The first chunk that fails for good ends the upload; the chunks after it are not tried.
    TRY(send_tiktok_chunk(upload, target.upload_url, plan.first(chunk),
                          plan.end(chunk, upload.total)));
  }
  return target;
}

}  // namespace

SocialResult<PostResult> tiktok_upload(const UploadJob& upload) {
  // Checked before any request, so an unacceptable privacy choice never starts a post at TikTok.
  TRY(check_tiktok_privacy(upload.request));
  auto target = send_tiktok_file(upload);
  // A request or renewal the cancel broke off fails in its own way; the post was stopped.
  if (!target && upload.cancelled()) {
    return std::unexpected(tiktok_post_cancelled_error());
  }
  if (!target) {
    return std::unexpected(std::move(target.error()));
  }
  return await_tiktok_publish(upload, target->publish_id);
}

}  // namespace zorvik::social
