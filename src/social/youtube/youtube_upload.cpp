#include "social/youtube/youtube_upload.hpp"

#include "core/app_error.hpp"
#include "core/ascii_text.hpp"
#include "core/http_url.hpp"
#include "core/number_text.hpp"
#include "core/try.hpp"
#include "core/utf8.hpp"
#include "social/client/authorized_send.hpp"
#include "social/client/social_client.hpp"
#include "social/oauth/token_refresh.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <limits>

namespace zorvik::social {
namespace {

constexpr unsigned kMaxYouTubeRecoveries = 5;
// Times the status query may take the upload back below a confirmed end.
constexpr unsigned kMaxYouTubeCorrections = 5;
// Chunks answered 308 that confirm nothing past the furthest point confirmed so far: a server
// that keeps taking every chunk and never moving on ends the upload, as the recoveries do.
constexpr unsigned kMaxYouTubeStalls = 5;
constexpr std::size_t kMaxTitleChars = 100;
constexpr std::size_t kMaxDescriptionBytes = 5000;
constexpr std::size_t kMaxTagsLength = 500;

bool success_or_created(int status) {
  return status == 200 || status == 201;
}

bool youtube_server_trouble(int status) {
  return status >= 500 && status <= 504;
}

std::string remove_chars(std::string_view text, std::string_view unwanted) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    if (unwanted.find(c) == std::string_view::npos) {
      out.push_back(c);
    }
  }
  return out;
}

// A header's value when it holds only printable ASCII, spaces and tabs.
std::optional<std::string> plain_header(const SocialResponse& response, std::string_view name) {
  auto value = response.head.header(name);
  if (!value || !core::http::header_pair(name, *value)) {
    return std::nullopt;
  }
  return value;
}

PostResult published_result(const nlohmann::json& body, const std::string& video_id) {
  return PostResult{
      .remote_id = video_id,
      .post_id = video_id,
      .url = fmt::format("{}/shorts/{}", kYouTubeWebSite, video_id),
      .state = "published",
      .privacy = json_text_at(body, "/status/privacyStatus"),
  };
}

SocialResult<PostResult> finished_upload(const UploadJob& upload, const SocialResponse& reply) {
  upload.report_sent(upload.total);
  const nlohmann::json body = parse_json_body(reply.body);
  const auto video_id = json_text_at(body, "/id");
  if (!video_id) {
    return std::unexpected(youtube_no_video_id_error());
  }
  return published_result(body, *video_id);
}

core::http::ServiceRequest chunk_request(const std::string& url, const std::string& access,
                                         std::uint64_t first, std::uint64_t end,
                                         std::uint64_t total, std::string bytes) {
  return social_request(core::http::Method::put, url,
                        {bearer_header(access),
                         {"content-type", "video/mp4"},
                         {"content-range", fmt::format("bytes {}-{}/{}", first, end - 1, total)}},
                        std::move(bytes));
}

core::http::ServiceRequest status_query(const std::string& url, const std::string& access,
                                        std::uint64_t total) {
  return social_request(
      core::http::Method::put, url,
      {bearer_header(access), {"content-range", fmt::format("bytes */{}", total)}}, std::string());
}

// The offset a 308 confirms, never past the end of the file: a range beyond it would count more
// bytes as sent than the file holds.
std::uint64_t confirmed_offset(const SocialResponse& reply, std::uint64_t total) {
  return std::min(offset_after_range(reply), total);
}

SocialResult<SocialResponse> send_status_query(const UploadJob& upload, const std::string& url) {
  const auto tokens = TRY(refresh_social_token(*upload.client, upload.request.connection_id,
                                               SocialPlatform::youtube, false, upload.cancel()));
  return send_social_request(*upload.client, status_query(url, tokens.access, upload.total),
                             kApiTimeout, upload.cancel());
}

}  // namespace

std::optional<std::string> clean_youtube_title(std::string_view title) {
  const std::string plain = remove_chars(title, "<>");
  std::string joined;
  std::string word;
  std::size_t chars = 0;
  std::size_t i = 0;
  const auto flush_word = [&] {
    if (word.empty()) {
      return;
    }
    if (!joined.empty()) {
      joined.push_back(' ');
    }
    joined.append(word);
    word.clear();
  };
  while (i < plain.size()) {
    const std::size_t start = i;
    const char32_t cp = core::next_code_point(plain, i);
    if (core::is_unicode_space(cp)) {
      flush_word();
    } else {
      word.append(plain, start, i - start);
    }
  }
  flush_word();
  // The first 100 characters (Unicode scalar values).
  std::size_t cut = 0;
  while (cut < joined.size() && chars < kMaxTitleChars) {
    core::next_code_point(joined, cut);
    ++chars;
  }
  joined.resize(std::min(cut, joined.size()));
  if (joined.empty()) {
    return std::nullopt;
  }
  return joined;
}

std::string clean_youtube_description(std::string_view description) {
  std::string out;
  out.reserve(description.size());
  for (const char c : description) {
    if (c == '<') {
      out.append("‹");
    } else if (c == '>') {
      out.append("›");
    } else {
      out.push_back(c);
    }
  }
  return core::cut_at_char_boundary(std::move(out), kMaxDescriptionBytes);
}

std::vector<std::string> keep_youtube_tags(const std::vector<std::string>& tags) {
  std::vector<std::string> kept;
  std::size_t running = 0;
  for (const std::string& entry : tags) {
    std::string tag = core::trim_unicode(entry);
    const auto hashes = tag.find_first_not_of('#');
    tag.erase(0, hashes == std::string::npos ? tag.size() : hashes);
    tag = remove_chars(tag, "<>,");
    if (tag.empty() || std::ranges::find(kept, tag) != kept.end()) {
      continue;
    }
    std::size_t cost = core::utf8_length(tag);
    if (tag.find(' ') != std::string::npos) {
      cost += 2;
    }
    if (!kept.empty()) {
      cost += 1;
    }
    if (running + cost > kMaxTagsLength) {
      break;
    }
    running += cost;
    kept.push_back(std::move(tag));
  }
  return kept;
}

std::string youtube_metadata(const PostRequest& request, const std::string& title) {
  nlohmann::ordered_json document;
  auto& snippet = document["snippet"];
  snippet["title"] = title;
  snippet["description"] = clean_youtube_description(request.description);
  if (auto tags = keep_youtube_tags(request.tags); !tags.empty()) {
    snippet["tags"] = std::move(tags);
  }
  auto& status = document["status"];
  status["privacyStatus"] = request.privacy;
  status["selfDeclaredMadeForKids"] = request.made_for_kids;
  status["containsSyntheticMedia"] = request.synthetic;
  return document.dump();
}

std::uint64_t offset_after_range(const SocialResponse& response) {
  const auto value = plain_header(response, "range");
  if (!value) {
    return 0;
  }
  std::string_view range = core::trim_ascii_space(*value);
  if (!range.starts_with("bytes=")) {
    return 0;
  }
  range.remove_prefix(6);
  const auto dash = range.find('-');
  if (dash == std::string_view::npos) {
    return 0;
  }
  std::string_view last = range.substr(dash + 1);
  last = last.substr(0, last.find('-'));
  last = core::trim_ascii_space(last);
  if (last.starts_with('+')) {
    last.remove_prefix(1);
  }
  if (last.empty() || last.front() == '-' || last.front() == '+') {
    return 0;
  }
  const auto number = core::parse_whole_integer<std::uint64_t>(last);
  if (!number || *number == std::numeric_limits<std::uint64_t>::max()) {
    return 0;
  }
  return *number + 1;
}

bool upload_location_allowed(std::string_view location, std::string_view api_base) {
  const auto target = core::http::parse_url(location);
  const auto base = core::http::parse_url(api_base);
  return target && base && !target->has_user_info && target->scheme == base->scheme &&
         target->host == base->host && target->port == base->port;
}

namespace {

// Where the upload stands, and how many times it has been taken back.
struct YouTubeUploadPlace {
  std::uint64_t offset = 0;
  std::uint64_t furthest = 0;  // the furthest offset YouTube has confirmed
  unsigned recoveries = 0;
  unsigned corrections = 0;
  unsigned stalls = 0;   // chunks answered 308 without passing `furthest`
  bool renewed = false;  // a chunk's 401 has had its one forced renewal
};

// What one pass of the upload loop decided: the upload's end, a post or a failure; or nothing,
// and the loop goes on from the place it left.
using YouTubeUploadStep = std::optional<SocialResult<PostResult>>;

// Opens the resumable session and returns the address the chunks go to.
SocialResult<std::string> open_youtube_session(const UploadJob& upload, const std::string& title) {
  const PostRequest& request = upload.request;
  const SocialClient& client = *upload.client;
  const std::string session_url = fmt::format(
      "{}/upload/youtube/v3/videos?uploadType=resumable&part=snippet,status&notifySubscribers={}",
      client.endpoints().google_api_base, request.notify_subscribers.value_or(true));
  const std::string metadata = youtube_metadata(request, title);
  const SocialResponse session = TRY(send_with_renewal(
      client, request.connection_id, SocialPlatform::youtube,
      [&](const std::string& access) {
        return social_request(core::http::Method::post, session_url,
                              {bearer_header(access),
                               {"content-type", std::string(kJsonUtf8)},
                               {"x-upload-content-length", std::to_string(upload.total)},
                               {"x-upload-content-type", "video/mp4"}},
                              metadata);
      },
      kApiTimeout, upload.cancel()));
  if (session.head.status < 200 || session.head.status > 299) {
    return std::unexpected(google_error(session.head.status, parse_json_body(session.body)));
  }
  auto location = plain_header(session, "location");
  if (!location) {
    return std::unexpected(youtube_no_location_error());
  }
  // Every chunk carries the token to this address: no other host may receive it.
  if (!upload_location_allowed(*location, client.endpoints().google_api_base)) {
    return std::unexpected(youtube_bad_location_error());
  }
  return std::move(*location);
}

// YouTube confirmed every byte but has not answered the last chunk: nothing is left to send, so
// its own status decides. A status that names a point below the end is where the upload really
// stands (the confirmation before it was wrong): the upload resumes there, a bounded number of
// times, so a server that keeps contradicting itself ends the job.
YouTubeUploadStep youtube_status_at_end(const UploadJob& upload, const std::string& upload_url,
                                        YouTubeUploadPlace& place) {
  const SocialResponse status = TRY(send_status_query(upload, upload_url));
  if (success_or_created(status.head.status)) {
    return finished_upload(upload, status);
  }
  if (status.head.status == 404) {
    return std::unexpected(youtube_upload_expired_error());
  }
  const std::uint64_t stands = confirmed_offset(status, upload.total);
  if (status.head.status != 308 || stands >= upload.total ||
      place.corrections++ >= kMaxYouTubeCorrections) {
    return std::unexpected(google_error(status.head.status, parse_json_body(status.body)));
  }
  // The confirmation of the end was wrong: the point YouTube names now is the furthest it holds.
  place.offset = stands;
  place.furthest = stands;
  upload.report_sent(place.offset);
  return std::nullopt;
}

// Asks where the upload stands and goes on from there: 308 names the point, 200 or 201 says it
// is complete, 404 that the session is gone; anything else, or a failed query, leaves the place as
// it was.
YouTubeUploadStep resume_from_status(const UploadJob& upload, const std::string& upload_url,
                                     YouTubeUploadPlace& place) {
  const auto query_tokens =
      TRY(refresh_social_token(*upload.client, upload.request.connection_id,
                               SocialPlatform::youtube, false, upload.cancel()));
  auto status = send_social_request(*upload.client,
                                    status_query(upload_url, query_tokens.access, upload.total),
                                    kApiTimeout, upload.cancel());
  if (status) {
    if (status->head.status == 308) {
      place.offset = confirmed_offset(*status, upload.total);
    } else if (success_or_created(status->head.status)) {
      return finished_upload(upload, *status);
    } else if (status->head.status == 404) {
      return std::unexpected(youtube_upload_expired_error());
    }
  }
  upload.report_sent(place.offset);
  return std::nullopt;
}

// After a chunk met a passing fault (`remembered`), waits and asks where the upload stands; the
// fault ends the upload once the recoveries are spent.
YouTubeUploadStep recover_youtube_chunk(const UploadJob& upload, const std::string& upload_url,
                                        YouTubeUploadPlace& place, SocialError remembered) {
  const unsigned n = place.recoveries++;
  if (n >= kMaxYouTubeRecoveries) {
    return std::unexpected(std::move(remembered));
  }
  if (wait_delay(upload, retry_delay(*upload.client, n))) {
    return std::unexpected(youtube_post_cancelled_error());
  }
  return resume_from_status(upload, upload_url, place);
}

// A chunk refused for its token: the token was withdrawn before its time (or expired on the way).
// One forced renewal, then the status query says where to go on; a renewal the platform refuses
// is the one failure that asks for the account again, and a second 401 before the upload moves
// on is YouTube's answer.
YouTubeUploadStep renew_after_chunk_401(const UploadJob& upload, const std::string& upload_url,
                                        YouTubeUploadPlace& place, const SocialResponse& reply) {
  if (place.renewed) {
    return std::unexpected(google_error(401, parse_json_body(reply.body)));
  }
  place.renewed = true;
  TRY(refresh_social_token(*upload.client, upload.request.connection_id, SocialPlatform::youtube,
                           true, upload.cancel()));
  return resume_from_status(upload, upload_url, place);
}

// A chunk answered 308: the upload goes on from the point it names. One that passes nothing
// confirmed before counts as a stall, and the fifth in a row ends the upload with the reply's
// error, so a server that never moves on cannot keep the chunks going for good.
YouTubeUploadStep youtube_chunk_confirmed(const UploadJob& upload, YouTubeUploadPlace& place,
                                          const SocialResponse& reply) {
  place.offset = confirmed_offset(reply, upload.total);
  place.recoveries = 0;
  upload.report_sent(place.offset);
  if (place.offset > place.furthest) {
    place.furthest = place.offset;
    place.stalls = 0;
    place.renewed = false;
    return std::nullopt;
  }
  if (++place.stalls >= kMaxYouTubeStalls) {
    return std::unexpected(google_error(308, parse_json_body(reply.body)));
  }
  return std::nullopt;
}

// Sends the chunk from the place the upload stands; a server in trouble or a passing network
// fault goes to recovery.
YouTubeUploadStep send_youtube_chunk(const UploadJob& upload, const std::string& upload_url,
                                     YouTubeUploadPlace& place) {
  const SocialClient& client = *upload.client;
  const std::uint64_t end = std::min(upload.total, place.offset + kYouTubeChunkBytes);
  auto bytes = TRY(read_file_range(upload, place.offset, end - place.offset));
  const auto tokens = TRY(refresh_social_token(client, upload.request.connection_id,
                                               SocialPlatform::youtube, false, upload.cancel()));
  auto reply = send_social_request(
      client,
      chunk_request(upload_url, tokens.access, place.offset, end, upload.total, std::move(bytes)),
      kChunkTimeout, upload.cancel());

  SocialError remembered;
  if (reply) {
    const int status = reply->head.status;
    if (status == 308) {
      return youtube_chunk_confirmed(upload, place, *reply);
    }
    if (success_or_created(status)) {
      return finished_upload(upload, *reply);
    }
    if (status == 404) {
      return std::unexpected(youtube_upload_expired_error());
    }
    if (status == 401) {
      return renew_after_chunk_401(upload, upload_url, place, *reply);
    }
    if (!youtube_server_trouble(status)) {
      return std::unexpected(google_error(status, parse_json_body(reply->body)));
    }
    remembered = google_error(status, parse_json_body(reply->body));
  } else if (reply.error().retry) {
    remembered = std::move(reply.error());
  } else {
    return std::unexpected(std::move(reply.error()));
  }
  return recover_youtube_chunk(upload, upload_url, place, std::move(remembered));
}

// The upload from the session to the result; a cancel may end it at any request or wait.
SocialResult<PostResult> run_youtube_upload(const UploadJob& upload, const std::string& title) {
  const std::string upload_url = TRY(open_youtube_session(upload, title));
  YouTubeUploadPlace place;
  for (;;) {
    if (upload.cancelled()) {
      return std::unexpected(youtube_post_cancelled_error());
    }
    YouTubeUploadStep step = place.offset >= upload.total
                                 ? youtube_status_at_end(upload, upload_url, place)
                                 : send_youtube_chunk(upload, upload_url, place);
    if (step) {
      return std::move(*step);
    }
  }
}

}  // namespace

SocialResult<PostResult> youtube_upload(const UploadJob& upload) {
  const PostRequest& request = upload.request;
  const auto title = clean_youtube_title(request.title);
  if (!title) {
    return std::unexpected(youtube_title_missing_error());
  }
  if (request.privacy != "public" && request.privacy != "unlisted" &&
      request.privacy != "private") {
    return std::unexpected(privacy_missing_error());
  }
  auto outcome = run_youtube_upload(upload, *title);
  // A request or renewal the cancel broke off fails in its own way; the post was stopped.
  if (!outcome && upload.cancelled()) {
    return std::unexpected(youtube_post_cancelled_error());
  }
  return outcome;
}

}  // namespace zorvik::social
