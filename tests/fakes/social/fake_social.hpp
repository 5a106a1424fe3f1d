// Google's OAuth and the YouTube Data and Analytics APIs, TikTok's consent page, Open API and
// upload host, and the maker's TikTok auth broker, on loopback under their real host names. The
// consent pages approve at once and redirect to the app's listener with a code bound to the PKCE
// challenge, which the token endpoints check against the verifier; access tokens are checked on
// every API call (401 in each platform's shape when unknown); YouTube's resumable sessions answer
// 308 with `Range` and keep what arrived, TikTok's upload URL checks each chunk against the
// announced plan; arranged faults replace the next replies, arranged holds keep a request
// unanswered, and chunk bodies can be read slowly. Every request is recorded.
#pragma once

#include "fakes/fake_https_server.hpp"

#include <nlohmann/json.hpp>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zorvik::fakes {

class FakeSocial {
 public:
  static constexpr const char* kGoogleAccountsHost = "accounts.google.com";
  static constexpr const char* kGoogleOAuthHost = "oauth2.googleapis.com";
  static constexpr const char* kGoogleApiHost = "www.googleapis.com";
  static constexpr const char* kAnalyticsHost = "youtubeanalytics.googleapis.com";
  static constexpr const char* kTikTokWebHost = "www.tiktok.com";
  static constexpr const char* kTikTokApiHost = "open.tiktokapis.com";
  static constexpr const char* kTikTokUploadHost = "open-upload.tiktokapis.com";
  static constexpr const char* kBrokerHost = "auth.zorvik.app";

  // What the fake's channel and TikTok account are.
  static constexpr const char* kChannelId = "UCzorvikTestChannel01";
  static constexpr const char* kChannelTitle = "ช่องทดสอบ Zorvik";
  static constexpr const char* kChannelHandle = "@zorviktest";
  static constexpr const char* kOpenId = "open-id-7f3a";
  static constexpr const char* kTikTokName = "ครีเอเตอร์ทดสอบ";
  static constexpr const char* kTikTokUsername = "zorvik.creator";

  // Which client the token endpoints accept (the test client of src/social/testing.hpp).
  FakeSocial(std::string google_client_id, std::string google_client_secret,
             std::string tiktok_client_key);

  FakeHttpsServer& server() { return server_; }
  const FakeHttpsServer& server() const { return server_; }
  // The recorded requests whose path ends with `suffix`.
  std::vector<RecordedRequest> requests_to(std::string_view suffix) const;

  // The scope the next grants report (by default everything the consent asked for).
  void set_google_scope(std::optional<std::string> scope);
  void set_tiktok_scope(std::optional<std::string> scope);
  // The next consent redirects with these query pairs after the state instead of a code.
  void refuse_next_consent(std::vector<std::pair<std::string, std::string>> pairs);

  // Tokens issued without a browser, for tests that begin connected.
  struct Grant {
    std::string access;
    std::string refresh;
  };
  Grant grant_google();
  Grant grant_tiktok();
  // The access token is no longer accepted (the APIs answer 401 for it).
  void expire_access(const std::string& access);
  // The refresh token is no longer accepted (invalid_grant).
  void revoke_refresh(const std::string& refresh);

  // The next `count` requests whose path ends with `suffix` get this reply (JSON body), after
  // `skip` such requests were answered as usual.
  void fail_next(std::string suffix, int status, nlohmann::json body, int count = 1,
                 std::vector<std::pair<std::string, std::string>> headers = {}, int skip = 0);

  // YouTube: the channel the look-up finds (null: none), videos and analytics reports.
  void set_channel(nlohmann::json channel);
  void add_youtube_video(nlohmann::json item);
  void set_analytics_row(const std::string& video_id, nlohmann::json row);
  // The next chunk PUTs of a YouTube session, one fault each: a 5xx (or 404) after keeping
  // `keep` bytes of the chunk, or a 308 confirming only `keep` bytes of it. A 308 with `range`
  // carries that value as its `Range` header, whatever was kept (a server confirming what it
  // does not hold). A 401 withdraws the access token the chunk carried (a token revoked before
  // its time) and keeps nothing.
  struct ChunkFault {
    ChunkFault(int fault_status = 503, std::uint64_t kept = 0, std::string range_value = {})
        : status(fault_status), keep(kept), range(std::move(range_value)) {}
    int status;
    std::uint64_t keep;
    std::string range;
  };
  void add_youtube_chunk_faults(std::vector<ChunkFault> faults);
  // The bytes the latest YouTube session holds, and its metadata.
  std::string youtube_received() const;
  nlohmann::json youtube_metadata() const;

  // TikTok: videos for the query, the creator info's data, chunk faults (status per PUT), and
  // how the publish status goes: `processing_polls` answers of "PROCESSING_DOWNLOAD" and then
  // `final_data` (never final when `processing_polls` is negative).
  void add_tiktok_video(nlohmann::json video);
  void set_creator_data(nlohmann::json data);
  void add_tiktok_chunk_faults(std::vector<int> statuses);
  void set_publish_outcome(int processing_polls, nlohmann::json final_data);
  // The size TikTok has received so far for the latest upload.
  std::uint64_t tiktok_received_bytes() const;

  // Token requests seen by each platform's token endpoint.
  int google_token_requests() const;
  int tiktok_token_requests() const;

  // The next `count` requests of `method` whose path ends with `suffix`, after `skip` such
  // requests went as usual, are recorded and then held unanswered until `stop_holding` or the
  // end of the fake.
  void hold_next(std::string method, std::string suffix, int count = 1, int skip = 0);
  // Whether `count` requests in all have been held before `limit` passed.
  bool wait_held(int count, std::chrono::milliseconds limit = kConditionLimit) const;
  // The requests held so far.
  int held_count() const;
  // Chunk PUTs (YouTube's and TikTok's) are read one piece at a time with `gap` between pieces,
  // until `stop_holding`.
  void trickle_chunk_bodies(std::chrono::milliseconds gap);
  // Whether a trickled body had passed `bytes`, or `count` bodies in all had broken off (the
  // client went away before their end), before `limit` passed.
  bool wait_trickled(std::size_t bytes, std::chrono::milliseconds limit = kConditionLimit) const;
  bool wait_broken_off(int count, std::chrono::milliseconds limit = kConditionLimit) const;
  // The bytes of the latest body that broke off.
  std::size_t broken_off_bytes() const;
  // Lets every held request go (each is answered 503), drops the holds not yet used, and reads
  // trickled bodies at full speed from now on.
  void stop_holding();

  // How long a test waits for a condition of the fake before it gives up on it.
  static constexpr std::chrono::milliseconds kConditionLimit = std::chrono::minutes(3);

 private:
  struct Failure {
    std::string suffix;
    int status;
    nlohmann::json body;
    int count;
    std::vector<std::pair<std::string, std::string>> headers;
    int skip;
  };
  struct Code {
    std::string challenge;
    std::string redirect_uri;
    std::string scope;
  };
  struct YouTubeSession {
    std::uint64_t total = 0;
    std::string received;
    nlohmann::json metadata;
    std::string privacy;
    bool complete = false;
  };
  struct TikTokUpload {
    std::uint64_t size = 0;
    std::uint64_t chunk_size = 0;
    std::uint64_t chunk_count = 0;
    std::uint64_t received = 0;
    int polls = 0;
  };

  struct Hold {
    std::string method;
    std::string suffix;
    int count;
    int skip;
  };

  bool answer_failure(const FakeRequest& request, FakeResponse& response);
  bool hold_if_arranged(const FakeRequest& request, FakeResponse& response);
  bool google_bearer(const FakeRequest& request, FakeResponse& response);
  bool tiktok_bearer(const FakeRequest& request, FakeResponse& response);
  std::string issue(std::string_view prefix);
  void route_google();
  void route_youtube();
  void route_tiktok();
  void route_broker();

  std::string google_client_id_;
  std::string google_client_secret_;
  std::string tiktok_client_key_;
  FakeHttpsServer server_;

  mutable std::mutex mutex_;
  int issued_ = 0;
  std::optional<std::string> google_scope_;
  std::optional<std::string> tiktok_scope_;
  std::optional<std::vector<std::pair<std::string, std::string>>> refusal_;
  std::map<std::string, Code> codes_;
  std::set<std::string> google_access_;
  std::set<std::string> tiktok_access_;
  std::map<std::string, std::string> google_refresh_;  // refresh token → scope
  std::map<std::string, std::string> tiktok_refresh_;
  std::vector<Failure> failures_;
  nlohmann::json channel_;
  std::map<std::string, nlohmann::json> youtube_videos_;
  std::map<std::string, nlohmann::json> analytics_rows_;
  std::deque<ChunkFault> youtube_faults_;
  std::map<std::string, YouTubeSession> sessions_;
  std::string latest_session_;
  std::vector<nlohmann::json> tiktok_videos_;
  nlohmann::json creator_data_;
  std::deque<int> tiktok_faults_;
  std::map<std::string, TikTokUpload> tiktok_uploads_;  // by publish id
  std::map<std::string, std::string> upload_ids_;       // upload id → publish id
  std::string latest_publish_;
  int processing_polls_ = 1;
  nlohmann::json final_data_;
  int google_token_requests_ = 0;
  int tiktok_token_requests_ = 0;
  std::vector<Hold> holds_;
  int held_ = 0;
  bool holding_stopped_ = false;
  std::size_t trickled_ = 0;
  int broken_off_ = 0;
  std::size_t broken_off_bytes_ = 0;
  mutable std::condition_variable changed_;  // with mutex_: held_, trickled_, broken_off_
};

}  // namespace zorvik::fakes
