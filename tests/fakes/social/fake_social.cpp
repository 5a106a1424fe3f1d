/*
 * Imitates Google's sign-in, YouTube's data, upload and analytics APIs, TikTok's web, API and
 * upload hosts, and a token broker on one server. A consent page stores a code with its challenge,
 * a token route trades that code for access and refresh tokens, and the API routes accept the
 * access tokens currently on record. Upload routes open a session and then take byte ranges until
 * the declared size is reached. Apart from the consent pages, handlers first try arranged holds
 * and failures, then any bearer check, and only then lock the shared state, because those helpers
 * take the same mutex.
 */
#include "fakes/social/fake_social.hpp"

#include "core/base64.hpp"
#include "core/clock.hpp"
#include "core/number_text.hpp"

#include <openssl/sha.h>

#include <algorithm>

namespace zorvik::fakes {

namespace {

using json = nlohmann::json;

void send_json(FakeResponse& response, int status, const json& body) {
  response.status = status;
  response.set_content(body.dump(), "application/json; charset=UTF-8");
}

// A success carries an error object too, with the code "ok", so a client has to read the code and
// not just look for the field.
json tiktok_ok(json data) {
  return {{"data", std::move(data)},
          {"error", {{"code", "ok"}, {"message", ""}, {"log_id", "202501010000000000"}}}};
}

json tiktok_failure(const std::string& code, const std::string& message) {
  return {{"error", {{"code", code}, {"message", message}, {"log_id", "202501010000000001"}}}};
}

// The reason, which tells apart failures of equal status, sits in errors[0].reason. json::array is
// spelled out so that the one-element list stays an array around the object.
json google_failure(int status, const std::string& reason, const std::string& message) {
  return {{"error",
           {{"code", status},
            {"message", message},
            {"errors",
             json::array({{{"message", message}, {"domain", "global"}, {"reason", reason}}})}}}};
}

// Letters, digits and "-._~" pass through; any other byte becomes % and two hex digits. For '/',
// 0x2F, the high half 2 and the low half 15 give "%2F".
std::string fake_percent_encode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : text) {
    // Needed because plain char may be signed: a negative value is not allowed in isalnum and
    // would index kHex out of range.
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) || c == '-' || c == '.' || c == '_' || c == '~') {
      out.push_back(c);
    } else {
      out.push_back('%');
      out.push_back(kHex[byte >> 4]);
      out.push_back(kHex[byte & 15]);
    }
  }
  return out;
}

// Reverses form encoding: '+' is a space and "%2F" is read as base 16, giving 47, '/'. A '%' with
// fewer than two characters after it is kept as it is. The two characters should be hex digits, as
// stoi throws when it finds none.
std::string fake_percent_decode(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      out.push_back(' ');
    } else if (text[i] == '%' && i + 2 < text.size()) {
      out.push_back(static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16)));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

// Splits on '&' and then on the first '=' of each piece, decoding afterwards so that an encoded
// '&' or '=' stays inside its value. A piece without '=' gets an empty value. For a repeated name
// the first value stays: "a=1&a=2" gives a = 1, because emplace does not overwrite.
std::map<std::string, std::string> form_fields(std::string_view body) {
  std::map<std::string, std::string> fields;
  while (!body.empty()) {
    const auto amp = body.find('&');
    const auto piece = body.substr(0, amp);
    body = amp == std::string_view::npos ? std::string_view() : body.substr(amp + 1);
    const auto equals = piece.find('=');
    fields.emplace(
        fake_percent_decode(piece.substr(0, equals)),
        equals == std::string_view::npos ? "" : fake_percent_decode(piece.substr(equals + 1)));
  }
  return fields;
}

// Returns the 32 raw bytes, not text, because the callers encode them differently: base64url for
// Google's challenge and hex for TikTok's.
std::string sha256_raw(std::string_view text) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
  return std::string(reinterpret_cast<const char*>(digest), sizeof digest);
}

// Text that is not a whole number becomes 0, which callers cannot tell from a real 0.
std::uint64_t number_of(std::string_view text) {
  return core::parse_whole_integer<std::uint64_t>(text).value_or(0);
}

// "bytes a-b/total" → {a, b + 1, total}; "bytes */total" → {nullopt, total}.
struct ContentRange {
  // Empty for a status query, which is how the upload route tells it from a chunk. `end` is
  // exclusive, so end minus first is the chunk's length.
  std::optional<std::uint64_t> first;
  std::uint64_t end = 0;
  std::uint64_t total = 0;
};
// "bytes 100-199/250" gives first 100, end 200 and total 250. A missing prefix, slash or dash
// gives nullopt, while a number that does not parse merely counts as 0.
std::optional<ContentRange> content_range(const std::string& value) {
  if (!value.starts_with("bytes ")) {
    return std::nullopt;
  }
  const std::string_view rest = std::string_view(value).substr(6);
  const auto slash = rest.find('/');
  if (slash == std::string_view::npos) {
    return std::nullopt;
  }
  ContentRange range;
  range.total = number_of(rest.substr(slash + 1));
  const auto span = rest.substr(0, slash);
  if (span == "*") {
    return range;
  }
  const auto dash = span.find('-');
  if (dash == std::string_view::npos) {
    return std::nullopt;
  }
  range.first = number_of(span.substr(0, dash));
  range.end = number_of(span.substr(dash + 1)) + 1;
  return range;
}

// A missing or different scheme gives an empty string, which matches no issued token, since each
// of those starts with a prefix.
std::string bearer_of(const FakeRequest& request) {
  const std::string value = request.get_header_value("Authorization");
  return value.starts_with("Bearer ") ? value.substr(7) : std::string();
}

// Malformed text gives a discarded value and no exception; is_object() is false for it.
json parsed_body(const std::string& body) {
  return json::parse(body, nullptr, false);
}

}  // namespace

// One server answers for all the hosts, with handlers chosen by method and path. The client ids
// given here are the ones the consent and token routes compare against.
FakeSocial::FakeSocial(std::string google_client_id, std::string google_client_secret,
                       std::string tiktok_client_key)
    : google_client_id_(std::move(google_client_id)),
      google_client_secret_(std::move(google_client_secret)),
      tiktok_client_key_(std::move(tiktok_client_key)),
      server_({kGoogleAccountsHost, kGoogleOAuthHost, kGoogleApiHost, kAnalyticsHost,
               kTikTokWebHost, kTikTokApiHost, kTikTokUploadHost, kBrokerHost}) {
  channel_ = {{"kind", "youtube#channel"},
              {"id", kChannelId},
              {"snippet", {{"title", kChannelTitle}, {"customUrl", kChannelHandle}}}};
  creator_data_ = {
      {"creator_avatar_url", "https://p16.tiktokcdn.com/avatar.jpeg"},
      {"creator_username", kTikTokUsername},
      {"creator_nickname", kTikTokName},
      {"privacy_level_options",
       {"PUBLIC_TO_EVERYONE", "MUTUAL_FOLLOW_FRIENDS", "FOLLOWER_OF_CREATOR", "SELF_ONLY"}},
      {"comment_disabled", false},
      {"duet_disabled", false},
      {"stitch_disabled", true},
      {"max_video_post_duration_sec", 600}};
  // The post id is a number above 2^53, so a client that reads JSON numbers as doubles would lose
  // its last digits.
  final_data_ = {{"status", "PUBLISH_COMPLETE"},
                 {"publicaly_available_post_id", json::array({7300000000000000002ULL})}};
  route_google();
  route_youtube();
  route_tiktok();
  route_broker();
}

std::vector<RecordedRequest> FakeSocial::requests_to(std::string_view suffix) const {
  std::vector<RecordedRequest> out;
  for (auto& request : server_.requests()) {
    if (request.path.ends_with(suffix)) {
      out.push_back(std::move(request));
    }
  }
  return out;
}

// A scope set here replaces whatever later consents ask for until it is changed; nullopt grants
// the scope requested.
void FakeSocial::set_google_scope(std::optional<std::string> scope) {
  const std::lock_guard lock(mutex_);
  google_scope_ = std::move(scope);
}

void FakeSocial::set_tiktok_scope(std::optional<std::string> scope) {
  const std::lock_guard lock(mutex_);
  tiktok_scope_ = std::move(scope);
}

// Google's and TikTok's consent pages share this one refusal, and whichever is opened first uses
// it up.
void FakeSocial::refuse_next_consent(std::vector<std::pair<std::string, std::string>> pairs) {
  const std::lock_guard lock(mutex_);
  refusal_ = std::move(pairs);
}

// Callers hold mutex_ while the counter moves. Tokens, codes and upload ids share it, so no number
// repeats: with the counter at 4, grant_google makes ya29.access-5 and 1//refresh-6.
std::string FakeSocial::issue(std::string_view prefix) {
  return std::string(prefix) + "-" + std::to_string(++issued_);
}

// Gives a test a signed-in account without the consent and token steps. The empty scope stored
// with the refresh token makes later refresh replies leave the scope out.
FakeSocial::Grant FakeSocial::grant_google() {
  const std::lock_guard lock(mutex_);
  Grant grant{issue("ya29.access"), issue("1//refresh")};
  google_access_.insert(grant.access);
  google_refresh_[grant.refresh] = "";
  return grant;
}

// As for Google, but the empty scope has another effect: the broker then answers a refresh with
// its default scope list.
FakeSocial::Grant FakeSocial::grant_tiktok() {
  const std::lock_guard lock(mutex_);
  Grant grant{issue("act.access"), issue("rft.refresh")};
  tiktok_access_.insert(grant.access);
  tiktok_refresh_[grant.refresh] = "";
  return grant;
}

// Takes a token of either service, since erasing one that a set lacks does nothing. The refresh
// token stays, so the client can still renew.
void FakeSocial::expire_access(const std::string& access) {
  const std::lock_guard lock(mutex_);
  google_access_.erase(access);
  tiktok_access_.erase(access);
}

// Access tokens already issued keep working; the next refresh is what fails.
void FakeSocial::revoke_refresh(const std::string& refresh) {
  const std::lock_guard lock(mutex_);
  google_refresh_.erase(refresh);
  tiktok_refresh_.erase(refresh);
}

// `skip` lets that many matching requests through first. With skip 1 and count 2, the first
// request is answered normally, the second and third get this reply, and the fourth is normal
// again.
void FakeSocial::fail_next(std::string suffix, int status, json body, int count,
                           std::vector<std::pair<std::string, std::string>> headers, int skip) {
  const std::lock_guard lock(mutex_);
  failures_.push_back(
      {std::move(suffix), status, std::move(body), count, std::move(headers), skip});
}

void FakeSocial::set_channel(json channel) {
  const std::lock_guard lock(mutex_);
  channel_ = std::move(channel);
}

void FakeSocial::add_youtube_video(json item) {
  // The id is read before the item is moved from. An item without a string id throws here, and one
  // with a known id replaces the earlier item.
  const std::string id = item["id"].get<std::string>();
  const std::lock_guard lock(mutex_);
  youtube_videos_[id] = std::move(item);
}

// The report route sends the row as it is, so its values have to follow the column order there:
// views, average duration, average percentage, shares.
void FakeSocial::set_analytics_row(const std::string& video_id, json row) {
  const std::lock_guard lock(mutex_);
  analytics_rows_[video_id] = std::move(row);
}

// Faults are used one per uploaded chunk, in order; status queries do not use them up.
void FakeSocial::add_youtube_chunk_faults(std::vector<ChunkFault> faults) {
  const std::lock_guard lock(mutex_);
  youtube_faults_.insert(youtube_faults_.end(), faults.begin(), faults.end());
}

// Looks at the session opened last, so a second upload hides the first. Before any session it
// returns an empty string.
std::string FakeSocial::youtube_received() const {
  const std::lock_guard lock(mutex_);
  const auto found = sessions_.find(latest_session_);
  return found == sessions_.end() ? std::string() : found->second.received;
}

// Null until a session has been opened.
json FakeSocial::youtube_metadata() const {
  const std::lock_guard lock(mutex_);
  const auto found = sessions_.find(latest_session_);
  return found == sessions_.end() ? json() : found->second.metadata;
}

// The video needs an "id", which the query route reads from each stored video.
void FakeSocial::add_tiktok_video(json video) {
  const std::lock_guard lock(mutex_);
  tiktok_videos_.push_back(std::move(video));
}

void FakeSocial::set_creator_data(json data) {
  const std::lock_guard lock(mutex_);
  creator_data_ = std::move(data);
}

// Each status fails one chunk whole: unlike a YouTube fault, it can keep no part of the bytes.
void FakeSocial::add_tiktok_chunk_faults(std::vector<int> statuses) {
  const std::lock_guard lock(mutex_);
  tiktok_faults_.insert(tiktok_faults_.end(), statuses.begin(), statuses.end());
}

// Polls are counted per upload, once all its bytes are in. With 2, an upload answers two polls as
// processing and the third with final_data; a negative number keeps it processing for good.
void FakeSocial::set_publish_outcome(int processing_polls, json final_data) {
  const std::lock_guard lock(mutex_);
  processing_polls_ = processing_polls;
  final_data_ = std::move(final_data);
}

// This is the offset up to which chunks were accepted; refused chunks do not count.
std::uint64_t FakeSocial::tiktok_received_bytes() const {
  const std::lock_guard lock(mutex_);
  const auto found = tiktok_uploads_.find(latest_publish_);
  return found == tiktok_uploads_.end() ? 0 : found->second.received;
}

// Includes requests that an arranged failure or hold answered, so a test can count retries.
int FakeSocial::google_token_requests() const {
  const std::lock_guard lock(mutex_);
  return google_token_requests_;
}

int FakeSocial::tiktok_token_requests() const {
  const std::lock_guard lock(mutex_);
  return tiktok_token_requests_;
}

// Unlike fail_next, this also matches the method, so the POST that opens a YouTube upload and the
// PUTs to the same path can be held separately. `skip` and `count` work as they do there.
void FakeSocial::hold_next(std::string method, std::string suffix, int count, int skip) {
  const std::lock_guard lock(mutex_);
  holds_.push_back({std::move(method), std::move(suffix), count, skip});
}

// held_ is never lowered, so `count` means all requests held so far. False means the limit passed
// first.
bool FakeSocial::wait_held(int count, std::chrono::milliseconds limit) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, limit, [&] { return held_ >= count; });
}

int FakeSocial::held_count() const {
  const std::lock_guard lock(mutex_);
  return held_;
}

// Slows uploads down by pausing at each progress report of a PUT body. A report marked ended
// counts as a body that was broken off, with the bytes it had reached; any other report updates
// trickled_.
void FakeSocial::trickle_chunk_bodies(std::chrono::milliseconds gap) {
  server_.watch_put_bodies(
      [this, gap](const FakeRequest&, const FakeHttpsServer::BodyProgress& progress) {
        bool paced = false;
        {
          const std::lock_guard lock(mutex_);
          if (progress.ended) {
            ++broken_off_;
            broken_off_bytes_ = progress.received;
          } else {
            trickled_ = progress.received;
            // Read under the lock but acted on after it, because the pause must not block others
            // that need mutex_.
            paced = !holding_stopped_;
          }
        }
        // Comes before the pause, so a waiting test sees the new byte count at once and can act
        // while the upload is still under way.
        changed_.notify_all();
        if (paced) {
          (void)server_.hold(gap);
        }
      });
}

// Compares with the latest report, not with a sum over several bodies.
bool FakeSocial::wait_trickled(std::size_t bytes, std::chrono::milliseconds limit) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, limit, [&] { return trickled_ >= bytes; });
}

bool FakeSocial::wait_broken_off(int count, std::chrono::milliseconds limit) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, limit, [&] { return broken_off_ >= count; });
}

// The size of the body broken off last; an earlier one is overwritten.
std::size_t FakeSocial::broken_off_bytes() const {
  const std::lock_guard lock(mutex_);
  return broken_off_bytes_;
}

void FakeSocial::stop_holding() {
  {
    const std::lock_guard lock(mutex_);
    // The flag and the list change before the release. In the other order, a request arriving
    // between the two steps could start a new hold that nothing lets go.
    holding_stopped_ = true;
    holds_.clear();
  }
  server_.release_held();
}

// Returns true when it has answered the request. It locks mutex_ itself, so the caller must not
// hold it.
bool FakeSocial::hold_if_arranged(const FakeRequest& request, FakeResponse& response) {
  {
    const std::lock_guard lock(mutex_);
    const auto hold = std::ranges::find_if(holds_, [&](const Hold& arranged) {
      return arranged.method == request.method && request.path.ends_with(arranged.suffix);
    });
    if (hold == holds_.end()) {
      return false;
    }
    // A skipped request goes on to the normal handling, even if a later entry would match it as
    // well.
    if (hold->skip > 0) {
      --hold->skip;
      return false;
    }
    // Spent before blocking, so while this request waits the next one already meets the following
    // entry or none.
    if (--hold->count == 0) {
      holds_.erase(hold);
    }
    // The count goes up before the notification, and the lock ends with this block, so waiters can
    // wake and other requests are served during the hold.
    ++held_;
  }
  changed_.notify_all();
  // A release or the fake's end lets it go; by then nobody waits for the answer.
  (void)server_.hold();
  send_json(response, 503, google_failure(503, "backendError", "held"));
  return true;
}

// Returns true when the request has been answered and the handler must stop. Holds come first, so
// a request matching both a hold and a failure is held and leaves the failure unused.
bool FakeSocial::answer_failure(const FakeRequest& request, FakeResponse& response) {
  if (hold_if_arranged(request, response)) {
    return true;
  }
  const std::lock_guard lock(mutex_);
  for (auto it = failures_.begin(); it != failures_.end(); ++it) {
    if (request.path.ends_with(it->suffix)) {
      // Returning here means one request lowers the skip of the first matching entry only; entries
      // behind it are neither used nor counted down.
      if (it->skip > 0) {
        --it->skip;
        return false;
      }
      send_json(response, it->status, it->body);
      for (const auto& [name, value] : it->headers) {
        response.set_header(name, value);
      }
      // The iterator is invalid after the erase, so the return has to follow.
      if (--it->count == 0) {
        failures_.erase(it);
      }
      return true;
    }
  }
  return false;
}

// Writes the 401 itself, so a caller has only to return on false. It locks mutex_, which is why
// handlers call it before taking the lock.
bool FakeSocial::google_bearer(const FakeRequest& request, FakeResponse& response) {
  const std::lock_guard lock(mutex_);
  if (google_access_.contains(bearer_of(request))) {
    return true;
  }
  send_json(response, 401,
            google_failure(401, "authError", "Request had invalid authentication credentials."));
  return false;
}

// Checks a set of its own, so a Google token is refused here with TikTok's form of error.
bool FakeSocial::tiktok_bearer(const FakeRequest& request, FakeResponse& response) {
  const std::lock_guard lock(mutex_);
  if (tiktok_access_.contains(bearer_of(request))) {
    return true;
  }
  send_json(response, 401,
            tiktok_failure("access_token_invalid", "The access token is invalid or not found."));
  return false;
}

void FakeSocial::route_google() {
  server_.get("/o/oauth2/v2/auth", [this](const FakeRequest& request, FakeResponse& response) {
    const std::lock_guard lock(mutex_);
    const std::string redirect = request.get_param_value("redirect_uri");
    // The state goes back in every outcome, refusals included, so the client can tie the redirect
    // to its own request.
    std::string location =
        redirect + "?state=" + fake_percent_encode(request.get_param_value("state"));
    // An arranged refusal wins over the client check. Its keys are added as given and only the
    // values are encoded.
    if (refusal_) {
      for (const auto& [key, value] : *refusal_) {
        location += "&" + key + "=" + fake_percent_encode(value);
      }
      refusal_.reset();
    } else if (request.get_param_value("client_id") == google_client_id_ &&
               request.get_param_value("code_challenge_method") == "S256") {
      const std::string code = issue("4/google-code");
      const std::string scope = google_scope_.value_or(request.get_param_value("scope"));
      // The token route needs all three later: the challenge to test the verifier, the redirect
      // address to compare, and the scope to report.
      codes_[code] = Code{request.get_param_value("code_challenge"), redirect, scope};
      location += "&code=" + fake_percent_encode(code) + "&scope=" + fake_percent_encode(scope);
    } else {
      location += "&error=invalid_request";
    }
    response.set_redirect(location, 302);
  });

  server_.post("/token", [this](const FakeRequest& request, FakeResponse& response) {
    // An arranged reply still counts as a token request. The lock is taken afresh because
    // answer_failure has already released its own.
    if (answer_failure(request, response)) {
      const std::lock_guard lock(mutex_);
      ++google_token_requests_;
      return;
    }
    const auto fields = form_fields(request.body);
    const auto field = [&](const std::string& name) {
      const auto found = fields.find(name);
      return found == fields.end() ? std::string() : found->second;
    };
    const std::lock_guard lock(mutex_);
    ++google_token_requests_;
    // Checked before the grant, so wrong client credentials give 401 whatever the code or refresh
    // token is.
    if (field("client_id") != google_client_id_ ||
        field("client_secret") != google_client_secret_) {
      send_json(response, 401,
                {{"error", "invalid_client"}, {"error_description", "Unauthorized"}});
      return;
    }
    const json refused = {{"error", "invalid_grant"}, {"error_description", "Bad Request"}};
    if (field("grant_type") == "authorization_code") {
      const auto found = codes_.find(field("code"));
      // This is the S256 check: the base64url form of the verifier's SHA-256, without padding,
      // must equal the stored challenge. The 32 hash bytes make 43 characters. A failed attempt
      // leaves the code in place, because it is erased only after the checks.
      if (found == codes_.end() || found->second.redirect_uri != field("redirect_uri") ||
          core::base64url_encode_unpadded(sha256_raw(field("code_verifier"))) !=
              found->second.challenge) {
        send_json(response, 400, refused);
        return;
      }
      // Copied first because the erase destroys the entry and the scope is still needed. The erase
      // makes the code work once.
      const Code code = found->second;
      codes_.erase(found);
      const std::string access = issue("ya29.access");
      const std::string refresh = issue("1//refresh");
      google_access_.insert(access);
      google_refresh_[refresh] = code.scope;
      send_json(response, 200,
                {{"access_token", access},
                 {"expires_in", 3599},
                 {"refresh_token", refresh},
                 {"scope", code.scope},
                 {"token_type", "Bearer"}});
      return;
    }
    if (field("grant_type") == "refresh_token") {
      // The refresh token stays valid and no new one is sent, so it can be used again, unlike the
      // broker's TikTok tokens.
      const auto found = google_refresh_.find(field("refresh_token"));
      if (found == google_refresh_.end()) {
        send_json(response, 400,
                  {{"error", "invalid_grant"},
                   {"error_description", "Token has been expired or revoked."}});
        return;
      }
      const std::string access = issue("ya29.access");
      google_access_.insert(access);
      json reply = {{"access_token", access}, {"expires_in", 3599}, {"token_type", "Bearer"}};
      // Empty for tokens made by grant_google; the reply then has no scope field at all.
      if (!found->second.empty()) {
        reply["scope"] = found->second;
      }
      send_json(response, 200, reply);
      return;
    }
    send_json(response, 400, {{"error", "unsupported_grant_type"}});
  });

  server_.post("/revoke", [this](const FakeRequest& request, FakeResponse& response) {
    if (answer_failure(request, response)) {
      return;
    }
    // Either kind of token is accepted, and revoking one leaves its partner alone. A body without
    // the field gives an empty token, which erases nothing.
    const auto token = form_fields(request.body)["token"];
    const std::lock_guard lock(mutex_);
    google_access_.erase(token);
    google_refresh_.erase(token);
    send_json(response, 200, json::object());
  });

  server_.get("/youtube/v3/channels", [this](const FakeRequest& request, FakeResponse& response) {
    // The short circuit means just one of the two writes a reply, and an arranged failure comes
    // out even when the token is bad.
    if (answer_failure(request, response) || !google_bearer(request, response)) {
      return;
    }
    const std::lock_guard lock(mutex_);
    // A null channel stands for an account without one: the count is 0 and "items" is left out
    // instead of being empty.
    json reply = {{"kind", "youtube#channelListResponse"},
                  {"pageInfo", {{"totalResults", channel_.is_null() ? 0 : 1}}}};
    if (!channel_.is_null()) {
      reply["items"] = json::array({channel_});
    }
    send_json(response, 200, reply);
  });

  server_.get("/youtube/v3/videos", [this](const FakeRequest& request, FakeResponse& response) {
    if (answer_failure(request, response) || !google_bearer(request, response)) {
      return;
    }
    const std::lock_guard lock(mutex_);
    json items = json::array();
    const std::string all_ids = request.get_param_value("id");
    // A view into all_ids, which therefore has to stay alive during the loop.
    std::string_view ids = all_ids;
    // Takes one id per turn, up to the next comma. The reply follows the order asked for, and
    // unknown ids are left out without an error: "a,x,b" with x unknown returns a and b.
    while (!ids.empty()) {
      const auto comma = ids.find(',');
      const std::string id(ids.substr(0, comma));
      ids = comma == std::string_view::npos ? std::string_view() : ids.substr(comma + 1);
      if (const auto found = youtube_videos_.find(id); found != youtube_videos_.end()) {
        items.push_back(found->second);
      }
    }
    send_json(response, 200, {{"kind", "youtube#videoListResponse"}, {"items", items}});
  });

  server_.get("/v2/reports", [this](const FakeRequest& request, FakeResponse& response) {
    if (answer_failure(request, response) || !google_bearer(request, response)) {
      return;
    }
    const std::string filter = request.get_param_value("filters");
    const std::lock_guard lock(mutex_);
    json reply = {
        {"kind", "youtubeAnalytics#resultTable"},
        {"columnHeaders",
         {{{"name", "views"}, {"columnType", "METRIC"}, {"dataType", "INTEGER"}},
          {{"name", "averageViewDuration"}, {"columnType", "METRIC"}, {"dataType", "INTEGER"}},
          {{"name", "averageViewPercentage"}, {"columnType", "METRIC"}, {"dataType", "FLOAT"}},
          {{"name", "shares"}, {"columnType", "METRIC"}, {"dataType", "INTEGER"}}}}};
    // The 7 is the length of "video==". For a video without a row, or another filter, the reply
    // has its column headers but no "rows".
    if (filter.starts_with("video==")) {
      if (const auto found = analytics_rows_.find(filter.substr(7));
          found != analytics_rows_.end()) {
        reply["rows"] = json::array({found->second});
      }
    }
    send_json(response, 200, reply);
  });
}

void FakeSocial::route_youtube() {
  server_.post("/upload/youtube/v3/videos", [this](const FakeRequest& request,
                                                   FakeResponse& response) {
    if (answer_failure(request, response) || !google_bearer(request, response)) {
      return;
    }
    const json metadata = parsed_body(request.body);
    // This request only opens a session: it must ask for a resumable upload, describe the video
    // and declare its length. The bytes follow in PUT requests.
    if (request.get_param_value("uploadType") != "resumable" || !metadata.is_object() ||
        !metadata.contains("snippet") || !request.has_header("X-Upload-Content-Length")) {
      send_json(response, 400, google_failure(400, "badRequest", "Bad request"));
      return;
    }
    const std::lock_guard lock(mutex_);
    const std::string upload_id = issue("AEnB2Uq-upload");
    // The id is new, so indexing creates an empty session.
    YouTubeSession& session = sessions_[upload_id];
    session.total = number_of(request.get_header_value("X-Upload-Content-Length"));
    session.metadata = metadata;
    // The pointer reaches the nested value without a check of each level; a request that names no
    // privacy counts as public.
    session.privacy = metadata.value("/status/privacyStatus"_json_pointer, std::string("public"));
    latest_session_ = upload_id;
    response.status = 200;
    // The upload_id in this address is the key by which later PUT requests find the session.
    response.set_header(
        "Location", std::string("https://") + kGoogleApiHost +
                        "/upload/youtube/v3/videos?uploadType=resumable&upload_id=" + upload_id);
    response.set_content("", "text/plain");
  });

  server_.on(
      "PUT", "/upload/youtube/v3/videos",
      [this](const FakeRequest& request, FakeResponse& response) {
        if (answer_failure(request, response) || !google_bearer(request, response)) {
          return;
        }
        const auto range = content_range(request.get_header_value("Content-Range"));
        const std::lock_guard lock(mutex_);
        const auto found = sessions_.find(request.get_param_value("upload_id"));
        if (found == sessions_.end() || !range) {
          send_json(response, 404, google_failure(404, "notFound", "Upload session not found"));
          return;
        }
        YouTubeSession& session = found->second;
        // May run more than once for a session, since a status query after completion is answered
        // with the same video.
        const auto finished = [&] {
          session.complete = true;
          send_json(
              response, 201,
              {{"kind", "youtube#video"},
               {"id", "dQw4w9WgXcQ"},
               {"snippet", session.metadata["snippet"]},
               {"status", {{"uploadStatus", "uploaded"}, {"privacyStatus", session.privacy}}}});
        };
        const auto incomplete = [&] {
          response.status = 308;
          // The header's end is inclusive: 100 kept bytes give "bytes=0-99". With nothing kept the
          // header is left out, as an inclusive range cannot express zero bytes.
          if (!session.received.empty()) {
            response.set_header("Range", "bytes=0-" + std::to_string(session.received.size() - 1));
          }
          response.set_content("", "text/plain");
        };
        if (!range->first) {  // a status query
          session.complete ? finished() : incomplete();
          return;
        }
        // Taken after the return for status queries, so a client may ask for its progress without
        // using up the next chunk's fault.
        std::optional<ChunkFault> fault;
        if (!youtube_faults_.empty()) {
          fault = youtube_faults_.front();
          youtube_faults_.pop_front();
        }
        // Makes the token expire in the middle of an upload: it is erased, so a retry needs a new
        // one, and nothing of this chunk is kept.
        if (fault && fault->status == 401) {
          google_access_.erase(bearer_of(request));
          send_json(
              response, 401,
              google_failure(401, "authError", "Request had invalid authentication credentials."));
          return;
        }
        // Stores a chunk only if it starts where the kept bytes end and its body has the declared
        // length; otherwise nothing changes and the reply states what is kept. With 100 bytes
        // kept, a chunk "bytes 100-199/250" and a fault that keeps 40, the session grows to 140
        // and the next Range is "bytes=0-139".
        if (*range->first == session.received.size() &&
            range->end - *range->first == request.body.size()) {
          const std::size_t kept =
              fault ? std::min<std::size_t>(fault->keep, request.body.size()) : request.body.size();
          session.received.append(request.body, 0, kept);
        }
        // The error goes out after the bytes were stored, so the client learns only from a status
        // query how much of the failed chunk arrived.
        if (fault && fault->status != 308) {
          send_json(
              response, fault->status,
              google_failure(fault->status, fault->status == 404 ? "notFound" : "backendError",
                             "Backend Error"));
          return;
        }
        // Reports the arranged range whatever was really kept. A 308 fault without a range falls
        // through and reports the true count of kept bytes.
        if (fault && !fault->range.empty()) {
          response.status = 308;
          response.set_header("Range", fault->range);
          response.set_content("", "text/plain");
          return;
        }
        session.received.size() == session.total ? finished() : incomplete();
      });
}

void FakeSocial::route_tiktok() {
  server_.get("/v2/auth/authorize/", [this](const FakeRequest& request, FakeResponse& response) {
    const std::lock_guard lock(mutex_);
    const std::string redirect = request.get_param_value("redirect_uri");
    // Each part added below ends with '&', so the state can follow last in all three outcomes.
    std::string location = redirect + "?";
    if (refusal_) {
      for (const auto& [key, value] : *refusal_) {
        location += key + "=" + fake_percent_encode(value) + "&";
      }
      refusal_.reset();
    } else if (request.get_param_value("client_key") == tiktok_client_key_ &&
               request.get_param_value("code_challenge_method") == "S256") {
      const std::string code = issue("tiktok-code");
      const std::string scope = tiktok_scope_.value_or(request.get_param_value("scope"));
      // Shares the map with Google's codes; the differing prefixes and the common counter keep the
      // keys apart.
      codes_[code] = Code{request.get_param_value("code_challenge"), redirect, scope};
      location +=
          "code=" + fake_percent_encode(code) + "&scopes=" + fake_percent_encode(scope) + "&";
    } else {
      location += "error=invalid_client&";
    }
    location += "state=" + fake_percent_encode(request.get_param_value("state"));
    response.set_redirect(location, 302);
  });

  server_.get("/v2/user/info/", [this](const FakeRequest& request, FakeResponse& response) {
    if (answer_failure(request, response) || !tiktok_bearer(request, response)) {
      return;
    }
    send_json(response, 200,
              tiktok_ok({{"user", {{"open_id", kOpenId}, {"display_name", kTikTokName}}}}));
  });

  server_.post("/v2/post/publish/creator_info/query/",
               [this](const FakeRequest& request, FakeResponse& response) {
                 if (answer_failure(request, response) || !tiktok_bearer(request, response)) {
                   return;
                 }
                 const std::lock_guard lock(mutex_);
                 send_json(response, 200, tiktok_ok(creator_data_));
               });

  server_.post("/v2/video/query/", [this](const FakeRequest& request, FakeResponse& response) {
    if (answer_failure(request, response) || !tiktok_bearer(request, response)) {
      return;
    }
    const json body = parsed_body(request.body);
    const std::lock_guard lock(mutex_);
    json videos = json::array();
    // Goes through the ids in the order asked for, so the reply follows that order; unknown ids
    // add nothing, and a body without the filter gives an empty list.
    for (const auto& wanted : body.value("/filters/video_ids"_json_pointer, json::array())) {
      for (const auto& video : tiktok_videos_) {
        // Comparing the dumps matches ids of the same JSON type. The second test lets a stored
        // number 7300 match the string "7300"; a stored string does not match a number, because
        // its dump includes the quotes.
        if (video["id"].dump() == wanted.dump() ||
            (video["id"].is_number() && wanted.is_string() &&
             video["id"].dump() == wanted.get<std::string>())) {
          videos.push_back(video);
        }
      }
    }
    send_json(response, 200, tiktok_ok({{"videos", videos}, {"cursor", 0}, {"has_more", false}}));
  });

  server_.post(
      "/v2/post/publish/video/init/", [this](const FakeRequest& request, FakeResponse& response) {
        if (answer_failure(request, response) || !tiktok_bearer(request, response)) {
          return;
        }
        const json body = parsed_body(request.body);
        const json source = body.value("source_info", json::object());
        // Missing numbers become 0, and a size of 0 is refused below.
        const std::uint64_t size = source.value("video_size", 0ULL);
        const std::uint64_t chunk = source.value("chunk_size", 0ULL);
        const std::uint64_t count = source.value("total_chunk_count", 0ULL);
        // TikTok's rules: one chunk up to 64 MB holds the whole file; otherwise chunks of 5 to 64
        // MB and as many as the size holds whole, the rest going with the last.
        const bool whole = count == 1 && chunk == size;
        // The lower bound is tested first, so the division never sees a chunk of 0. A size of
        // 25,000,000 with chunks of 10,000,000 needs a count of 2, and the last chunk then carries
        // 15,000,000 bytes.
        const bool split = chunk >= 5'000'000 && chunk <= 64'000'000 && count == size / chunk;
        if (source.value("source", "") != "FILE_UPLOAD" || size == 0 || !(whole || split)) {
          send_json(response, 400, tiktok_failure("invalid_param", "The chunk plan is not valid."));
          return;
        }
        const std::lock_guard lock(mutex_);
        const std::string publish_id = issue("v_pub_file~v2-1.7300000000000000");
        const std::string upload_id = issue("7300000000000000upload");
        // Received bytes and status polls both start at 0.
        tiktok_uploads_[publish_id] = TikTokUpload{size, chunk, count, 0, 0};
        // An upload has two ids: the one in the upload address leads to the publish_id, under
        // which the client later asks for the status.
        upload_ids_[upload_id] = publish_id;
        latest_publish_ = publish_id;
        send_json(response, 200,
                  tiktok_ok({{"publish_id", publish_id},
                             {"upload_url", std::string("https://") + kTikTokUploadHost +
                                                "/video/?upload_id=" + upload_id +
                                                "&upload_token=upload-token"}}));
      });

  // Asks for no access token; the upload_id in the address finds the upload.
  server_.on("PUT", "/video/", [this](const FakeRequest& request, FakeResponse& response) {
    if (answer_failure(request, response)) {
      return;
    }
    const auto range = content_range(request.get_header_value("Content-Range"));
    const std::lock_guard lock(mutex_);
    // Leaves the received count alone, so the client can send the same chunk again.
    if (!tiktok_faults_.empty()) {
      const int status = tiktok_faults_.front();
      tiktok_faults_.pop_front();
      send_json(response, status, tiktok_failure("internal_error", "upload failed"));
      return;
    }
    const auto id = upload_ids_.find(request.get_param_value("upload_id"));
    if (id == upload_ids_.end()) {
      send_json(response, 404, tiktok_failure("not_found", "upload url expired"));
      return;
    }
    TikTokUpload& upload = tiktok_uploads_[id->second];
    // Chunks must come in order, so the received bytes tell which one is due. For 25,000,000 bytes
    // in 2 chunks of 10,000,000: with 0 received, index 0 has to end at 10,000,000; with
    // 10,000,000 received, index 1 is the last and has to end at the full size.
    const std::uint64_t index = upload.chunk_size == 0 ? 0 : upload.received / upload.chunk_size;
    const std::uint64_t want_end =
        index + 1 >= upload.chunk_count ? upload.size : (index + 1) * upload.chunk_size;
    // The first two tests guard the reads after them, covering a missing header and a status
    // query. The rest demand the exact chunk that is due, so one already accepted is refused when
    // it is sent again.
    if (!range || !range->first || *range->first != upload.received || range->end != want_end ||
        range->total != upload.size || request.body.size() != range->end - *range->first) {
      send_json(response, 416, tiktok_failure("invalid_param", "Content-Range does not match"));
      return;
    }
    // Only the offset is kept, not the bytes. The reply is 206 while more is due and 201 for the
    // chunk that completes the file.
    upload.received = range->end;
    response.status = upload.received == upload.size ? 201 : 206;
    response.set_content("", "text/plain");
  });

  server_.post("/v2/post/publish/status/fetch/", [this](const FakeRequest& request,
                                                        FakeResponse& response) {
    if (answer_failure(request, response) || !tiktok_bearer(request, response)) {
      return;
    }
    const json body = parsed_body(request.body);
    const std::lock_guard lock(mutex_);
    const auto found = tiktok_uploads_.find(body.value("publish_id", ""));
    if (found == tiktok_uploads_.end()) {
      send_json(response, 400, tiktok_failure("invalid_publish_id", "publish_id not found"));
      return;
    }
    TikTokUpload& upload = found->second;
    // Polls made before all bytes are in do not count towards the processing polls.
    if (upload.received < upload.size) {
      send_json(response, 200,
                tiktok_ok({{"status", "PROCESSING_UPLOAD"}, {"uploaded_bytes", upload.received}}));
      return;
    }
    // The count rises only when the first test fails, so a negative setting never reaches the end.
    // With 2, polls 0 and 1 are still processing and the next one falls through to the final data.
    if (processing_polls_ < 0 || upload.polls++ < processing_polls_) {
      send_json(
          response, 200,
          tiktok_ok({{"status", "PROCESSING_DOWNLOAD"}, {"uploaded_bytes", upload.received}}));
      return;
    }
    send_json(response, 200, tiktok_ok(final_data_));
  });
}

void FakeSocial::route_broker() {
  server_.post("/social/tiktok/token", [this](const FakeRequest& request, FakeResponse& response) {
    // Arranged replies are counted too, as on Google's token route.
    if (answer_failure(request, response)) {
      const std::lock_guard lock(mutex_);
      ++tiktok_token_requests_;
      return;
    }
    const json body = parsed_body(request.body);
    const std::lock_guard lock(mutex_);
    ++tiktok_token_requests_;
    // is_object() comes first because value() throws on anything else. The product and app headers
    // are part of the client check, so leaving one out gives the same 401 as a wrong key.
    if (!body.is_object() || body.value("client_key", "") != tiktok_client_key_ ||
        request.get_header_value("x-rorov-product") != "pellacor" ||
        request.get_header_value("x-rorov-app").empty()) {
      send_json(response, 401, {{"error", "invalid_client"}});
      return;
    }
    const std::string grant = body.value("grant_type", "");
    std::string scope;
    // Works like Google's code check, except that the challenge is compared with the hex form of
    // the hash. Here too a failed attempt leaves the code usable.
    if (grant == "authorization_code") {
      const auto found = codes_.find(body.value("code", ""));
      if (found == codes_.end() || found->second.redirect_uri != body.value("redirect_uri", "") ||
          core::to_hex(sha256_raw(body.value("code_verifier", ""))) != found->second.challenge) {
        send_json(
            response, 400,
            {{"error", "invalid_grant"}, {"error_description", "Authorization code is invalid."}});
        return;
      }
      // Read before the erase, which destroys the entry it comes from.
      scope = found->second.scope;
      codes_.erase(found);
    } else if (grant == "refresh_token") {
      const auto found = tiktok_refresh_.find(body.value("refresh_token", ""));
      if (found == tiktok_refresh_.end()) {
        send_json(response, 400,
                  {{"error", "invalid_grant"},
                   {"error_description", "Refresh token is invalid or expired."}});
        return;
      }
      scope = found->second;
      // Refresh tokens are used once: the client must store the new one from the reply, since
      // repeating the old one gives invalid_grant.
      tiktok_refresh_.erase(found);
    } else {
      send_json(response, 400, {{"error", "invalid_request"}});
      return;
    }
    // Both grants end here with a new pair of tokens, and the scope passes on to the new refresh
    // token so that later refreshes report it again.
    const std::string access = issue("act.access");
    const std::string refresh = issue("rft.refresh");
    tiktok_access_.insert(access);
    tiktok_refresh_[refresh] = scope;
    send_json(response, 200,
              {{"access_token", access},
               {"expires_in", 86400},
               {"open_id", kOpenId},
               {"refresh_expires_in", 31536000},
               {"refresh_token", refresh},
               {"scope", scope.empty() ? "user.info.basic,video.publish,video.list" : scope},
               {"token_type", "Bearer"}});
  });

  server_.post("/social/tiktok/revoke", [this](const FakeRequest& request, FakeResponse& response) {
    if (answer_failure(request, response)) {
      return;
    }
    const json body = parsed_body(request.body);
    const std::lock_guard lock(mutex_);
    // Only the access token is withdrawn; a refresh token stays valid. An unknown or missing token
    // still gets a 200.
    tiktok_access_.erase(body.value("token", ""));
    send_json(response, 200, json::object());
  });
}

}  // namespace zorvik::fakes
