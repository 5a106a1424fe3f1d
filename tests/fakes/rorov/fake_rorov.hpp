// The Rorov service on loopback: the account API under https://account.rorov.test/api and the
// relay under https://relay.rorov.test, plus a profile-picture host. It verifies enrolment
// proofs of work, runs browser sign-ins (pending for a set number of polls, then done), issues
// relay tickets with the budget the client asked for, streams or returns relayed model output in
// the providers' formats with the relay's metering, speaks relayed speech as real MP3 (charging
// one mc per character of the text), and answers any status and body a test arranges for a
// route. Every request is recorded by the server.
#pragma once

#include "fakes/fake_https_server.hpp"

#include <nlohmann/json.hpp>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zorvik::fakes {

class FakeRorov {
 public:
  static constexpr const char* kAccountHost = "account.rorov.test";
  static constexpr const char* kRelayHost = "relay.rorov.test";
  static constexpr const char* kPictureHost = "lh3.googleusercontent.com";
  static constexpr const char* kForeignHost = "elsewhere.example";
  static constexpr const char* kAccountApi = "https://account.rorov.test/api";
  static constexpr const char* kRelay = "https://relay.rorov.test";
  static constexpr const char* kAccountToken = "v1.acct42.sig";
  static constexpr const char* kPictureUrl = "https://lh3.googleusercontent.com/a/me.png";

  FakeRorov();

  FakeHttpsServer& server() { return server_; }
  const FakeHttpsServer& server() const { return server_; }
  std::vector<RecordedRequest> requests() const { return server_.requests(); }
  // The recorded requests whose path ends with `suffix`, with their bodies parsed.
  std::vector<RecordedRequest> requests_to(std::string_view suffix) const;

  // Difficulty of the next challenges (8 unless set).
  void set_pow_bits(int bits);
  // Polls answered "pending" before a sign-in is done (1 unless set).
  void set_pending_polls(int polls);
  // The next `count` requests on a path ending with `suffix` get this reply instead.
  void fail_next(std::string suffix, int status, nlohmann::json body, int count = 1);
  // The next request whose path ends with `suffix` is sent on to `location` with `status`.
  void redirect_next(std::string suffix, int status, std::string location);
  // The next request whose path ends with `suffix` gets no answer until the server stops.
  void hold_next(std::string suffix);
  // Blocks until `count` requests are held (a minute at most: false then).
  bool wait_until_held(int count = 1) const;
  // Relayed streams end with a usage event carrying these numbers; none when not set.
  void set_usage(std::optional<std::uint64_t> charged_mc, std::optional<std::uint64_t> budget_left);
  // The next relayed speech is answered 200 with these bytes as "audio/mpeg" instead of MP3 (a
  // relay passing on whatever the speech service gave it).
  void speak_next(std::string bytes);
  // The text the relayed model answers, in pieces.
  void set_answer(std::vector<std::string> pieces);
  // Forgets every issued ticket (as after a restart of the service's store).
  void revoke_tickets();

  // The device tokens enrolment issued so far.
  std::vector<std::string> device_tokens() const;

 private:
  struct Failure {
    std::string suffix;
    int status;
    nlohmann::json body;
    int count;
    std::string location{};  // a redirect's target when not empty
    bool hold = false;       // no answer at all
  };
  bool answer_failure(const FakeRequest& request, FakeResponse& response);
  void route();

  FakeHttpsServer server_;
  mutable std::mutex mutex_;
  mutable std::condition_variable held_changed_;
  int held_ = 0;  // guarded by mutex_
  int pow_bits_ = 8;
  int pending_polls_ = 1;
  int polls_seen_ = 0;
  int challenges_ = 0;
  int tickets_issued_ = 0;
  std::vector<std::string> device_tokens_;
  std::set<std::string> tickets_;
  std::vector<Failure> failures_;
  std::vector<std::string> spoken_next_;  // guarded by mutex_
  std::optional<std::uint64_t> charged_mc_ = 95;
  std::optional<std::uint64_t> budget_left_mc_ = 4'000;
  std::vector<std::string> answer_ = {"สวัสดี", " ครับ"};
};

}  // namespace zorvik::fakes
