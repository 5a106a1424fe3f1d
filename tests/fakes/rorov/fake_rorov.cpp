/*
 * Serves the account, relay and picture routes from one in-process server and lets a test steer
 * the replies. Every route is wrapped so that an arranged failure, redirect or hold is tried
 * before the normal handler. Control runs as a chain: enrolment yields a device token, which the
 * sign-in routes demand; a finished sign-in yields the account token, which the account routes
 * demand; the ticket route then yields the bearer that the model and speech routes demand. Setters
 * and handlers share their state under one non-recursive mutex, so a helper that locks it must be
 * called before the handler takes it.
 */
#include "fakes/rorov/fake_rorov.hpp"

#include "fakes/providers/fake_anthropic.hpp"
#include "fakes/providers/provider_fake.hpp"
#include "fakes/providers/speech_audio.hpp"

#include <openssl/sha.h>

#include <chrono>

namespace zorvik::fakes {

namespace {

using json = nlohmann::json;

void write_json(FakeResponse& response, int status, const json& body) {
  response.status = status;
  response.set_content(body.dump(), "application/json");
}

// A proof holds when the SHA-256 of challenge followed by nonce begins with `bits` zero bits,
// counted from the top bit of the first byte. With bits = 10 the loop checks all of digest[0] and
// the two highest bits of digest[1]. Zero bits accept any nonce; the digest has 256, which is the
// upper limit.
bool proof_holds(const std::string& challenge, const std::string& nonce, int bits) {
  const std::string text = challenge + nonce;
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
  for (int bit = 0; bit < bits; ++bit) {
    if ((digest[bit / 8] >> (7 - bit % 8)) & 1) {
      return false;
    }
  }
  return true;
}

std::uint64_t now_secs() {
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::seconds>(
                                        std::chrono::system_clock::now().time_since_epoch())
                                        .count());
}

// Malformed text gives a discarded value instead of an exception, and is_object() is false for it.
json parsed(const std::string& body) {
  return json::parse(body, nullptr, false);
}

}  // namespace

// One server stands for all four host names, and the routes are registered by path alone.
FakeRorov::FakeRorov() : server_({kAccountHost, kRelayHost, kPictureHost, kForeignHost}) {
  route();
}

// The result keeps the recorded order. Matching is on the end of the path, so "/ticket" finds
// "/api/pellacor/ticket".
std::vector<RecordedRequest> FakeRorov::requests_to(std::string_view suffix) const {
  std::vector<RecordedRequest> out;
  for (auto& request : server_.requests()) {
    if (request.path.ends_with(suffix)) {
      out.push_back(std::move(request));
    }
  }
  return out;
}

// The difficulty is read again when a nonce comes back, so changing it between a challenge and its
// answer changes what that answer must satisfy.
void FakeRorov::set_pow_bits(int bits) {
  const std::lock_guard lock(mutex_);
  pow_bits_ = bits;
}

void FakeRorov::set_pending_polls(int polls) {
  const std::lock_guard lock(mutex_);
  pending_polls_ = polls;
}

// Entries queue up: two for the same suffix are used one after the other, the second once the
// first has spent its count. An entry goes when its count reaches exactly zero, so pass at least
// 1.
void FakeRorov::fail_next(std::string suffix, int status, json body, int count) {
  const std::lock_guard lock(mutex_);
  failures_.push_back({std::move(suffix), status, std::move(body), count});
}

void FakeRorov::speak_next(std::string bytes) {
  const std::lock_guard lock(mutex_);
  spoken_next_.push_back(std::move(bytes));
}

// Uses the same queue as fail_next, so both kinds of reply come in the order they were arranged.
// The non-empty location is what makes answer_failure add the header.
void FakeRorov::redirect_next(std::string suffix, int status, std::string location) {
  const std::lock_guard lock(mutex_);
  failures_.push_back({std::move(suffix), status, json::object(), 1, std::move(location)});
}

// The status 0 is a filler: a held entry returns before any status is written.
void FakeRorov::hold_next(std::string suffix) {
  const std::lock_guard lock(mutex_);
  failures_.push_back({std::move(suffix), 0, json::object(), 1, {}, true});
}

// held_ only grows, so `count` is the number of requests held since construction, not the number
// waiting now.
bool FakeRorov::wait_until_held(int count) const {
  std::unique_lock lock(mutex_);
  return held_changed_.wait_for(lock, std::chrono::minutes(1), [&] { return held_ >= count; });
}

// The two values are independent: a usage event carries just those that are set. Outside streams
// only the budget is used, as a response header.
void FakeRorov::set_usage(std::optional<std::uint64_t> charged_mc,
                          std::optional<std::uint64_t> budget_left) {
  const std::lock_guard lock(mutex_);
  charged_mc_ = charged_mc;
  budget_left_mc_ = budget_left;
}

void FakeRorov::set_answer(std::vector<std::string> pieces) {
  const std::lock_guard lock(mutex_);
  answer_ = std::move(pieces);
}

// The ticket counter is left alone, so tickets issued afterwards get new names and a forgotten one
// does not become valid again.
void FakeRorov::revoke_tickets() {
  const std::lock_guard lock(mutex_);
  tickets_.clear();
}

std::vector<std::string> FakeRorov::device_tokens() const {
  const std::lock_guard lock(mutex_);
  return device_tokens_;
}

// Returns true when the request has been dealt with and the normal handler must not run. The first
// entry in the queue whose suffix matches decides.
bool FakeRorov::answer_failure(const FakeRequest& request, FakeResponse& response) {
  std::unique_lock lock(mutex_);
  for (auto it = failures_.begin(); it != failures_.end(); ++it) {
    if (request.path.ends_with(it->suffix) && it->hold) {
      failures_.erase(it);
      ++held_;
      // The lock is given up before the hold, which blocks; otherwise all handlers and setters
      // that need mutex_ would wait with it.
      lock.unlock();
      held_changed_.notify_all();
      server_.hold();
      return true;  // gives up without an answer
    }
    if (request.path.ends_with(it->suffix)) {
      write_json(response, it->status, it->body);
      if (!it->location.empty()) {
        response.set_header("Location", it->location);
      }
      // Erasing invalidates the iterator, which is fine only because the function returns straight
      // after.
      if (--it->count == 0) {
        failures_.erase(it);
      }
      return true;
    }
  }
  return false;
}

void FakeRorov::route() {
  // Wraps a handler with the check for arranged replies. The handler is captured by value, so it
  // outlives this function, and answer_failure has released mutex_ by the time the handler runs
  // and locks it again.
  const auto guarded = [this](auto handler) {
    return [this, handler](const FakeRequest& request, FakeResponse& response) {
      if (!answer_failure(request, response)) {
        handler(request, response);
      }
    };
  };

  server_.post(
      "/api/enroll", guarded([this](const FakeRequest& request, FakeResponse& response) {
        const json body = parsed(request.body);
        const std::lock_guard lock(mutex_);
        // Both enrolment steps share this path: an empty object asks for a challenge, and anything
        // else has to be a solved one.
        if (body.is_object() && body.empty()) {
          write_json(
              response, 200,
              {{"challenge", "challenge-" + std::to_string(++challenges_)}, {"bits", pow_bits_}});
          return;
        }
        // The shape is checked first because indexing a const JSON object by a key it lacks is not
        // allowed; the short circuit keeps proof_holds from seeing anything but strings.
        if (!body.is_object() || !body.contains("challenge") || !body.contains("nonce") ||
            !body["challenge"].is_string() || !body["nonce"].is_string() ||
            !proof_holds(body["challenge"], body["nonce"], pow_bits_)) {
          write_json(response, 400, {{"code", "pow"}, {"error", "proof of work does not hold"}});
          return;
        }
        // The number comes from the size before the push, so the first token is device-token-1.
        device_tokens_.push_back("device-token-" + std::to_string(device_tokens_.size() + 1));
        write_json(response, 200, {{"token", device_tokens_.back()}});
      }));

  // Takes mutex_ itself, so a handler must call it before locking; the other way round would
  // deadlock.
  const auto known_device = [this](const FakeRequest& request) {
    const std::string token = request.get_header_value("x-rorov-token");
    const std::lock_guard lock(mutex_);
    return std::ranges::find(device_tokens_, token) != device_tokens_.end();
  };
  const auto signed_in = [](const FakeRequest& request) {
    return request.get_header_value("x-rorov-account") == kAccountToken;
  };

  server_.post("/api/auth/start",
               guarded([known_device](const FakeRequest& request, FakeResponse& response) {
                 if (!known_device(request)) {
                   write_json(response, 401, {{"code", "device"}});
                   return;
                 }
                 write_json(response, 200,
                            {{"login", "login-1"},
                             {"url", "https://signin.rorov.test/start?login=login-1"},
                             {"expiresAt", now_secs() + 600}});
               }));

  server_.post("/api/auth/poll",
               guarded([this, known_device](const FakeRequest& request, FakeResponse& response) {
                 if (!known_device(request)) {
                   write_json(response, 401, {{"code", "device"}});
                   return;
                 }
                 const std::lock_guard lock(mutex_);
                 // The count runs over the fake's whole life, not per sign-in. With one pending
                 // poll, the first request sees 0 < 1 and is pending, the second sees 1 < 1 and is
                 // done, and a later sign-in is done at its first poll.
                 if (polls_seen_++ < pending_polls_) {
                   write_json(response, 200, {{"pending", true}});
                   return;
                 }
                 write_json(
                     response, 200,
                     {{"account", kAccountToken},
                      {"me",
                       {{"email", "creator@example.com"},
                        {"profile", {{"name", "  นักทำ   คลิป "}, {"picture", kPictureUrl}}}}}});
               }));

  server_.post("/api/auth/logout", guarded([](const FakeRequest&, FakeResponse& response) {
                 write_json(response, 200, json::object());
               }));

  server_.get("/api/pellacor/me",
              guarded([signed_in](const FakeRequest& request, FakeResponse& response) {
                if (!signed_in(request)) {
                  write_json(response, 401, {{"code", "signed_out"}});
                  return;
                }
                // These figures are fixed; relayed calls do not change them.
                write_json(response, 200,
                           {{"pellacor",
                             {{"availableMc", 120'000},
                              {"today",
                               {{"usedMc", 1'200},
                                {"reservedMc", 0},
                                {"capMc", 5'000},
                                {"resetAt", "2026-01-05T17:00:00Z"}}}}}});
              }));

  // Builds the list anew without the id given, so a removal shows only in the reply to that
  // removal and the next listing has both devices again. An empty id matches neither device.
  const auto device_list = [](const std::string& removed) {
    json devices = json::array();
    for (const auto& [id, name, used] :
         {std::tuple{"dev-a", "Windows · Studio", "2024-05-01T10:00:00Z"},
          std::tuple{"dev-b", "Windows · Laptop", "2024-06-01T09:00:00Z"}}) {
      if (id != removed) {
        devices.push_back({{"id", id}, {"name", name}, {"lastUsedAt", used}, {"current", false}});
      }
    }
    return json{{"limit", 3}, {"devices", devices}};
  };
  server_.get("/api/pellacor/devices",
              guarded([signed_in, device_list](const FakeRequest& request, FakeResponse& response) {
                if (!signed_in(request)) {
                  write_json(response, 401, {{"code", "signed_out"}});
                  return;
                }
                write_json(response, 200, device_list(""));
              }));
  server_.post(
      "/api/pellacor/devices/remove",
      guarded([signed_in, device_list](const FakeRequest& request, FakeResponse& response) {
        if (!signed_in(request)) {
          write_json(response, 401, {{"code", "signed_out"}});
          return;
        }
        write_json(response, 200, device_list(parsed(request.body).value("id", "")));
      }));

  server_.post("/api/pellacor/ticket",
               guarded([this, signed_in](const FakeRequest& request, FakeResponse& response) {
                 if (!signed_in(request)) {
                   write_json(response, 401, {{"code", "signed_out"}});
                   return;
                 }
                 const json body = parsed(request.body);
                 // A request that names no ceiling gets 20,000; otherwise the reply repeats the
                 // client's own number.
                 const std::uint64_t budget = body.value("ceilingMc", std::uint64_t{20'000});
                 const std::lock_guard lock(mutex_);
                 const std::string token = "t2.ticket-" + std::to_string(++tickets_issued_);
                 tickets_.insert(token);
                 write_json(response, 200,
                            {{"ticket", token},
                             {"expiresAt", now_secs() + 600},
                             {"budget_mc", budget},
                             {"tier", "free"}});
               }));

  for (const char* path : {"/api/pellacor/ping", "/api/pellacor/telemetry"}) {
    server_.post(path, guarded([](const FakeRequest&, FakeResponse& response) {
                   write_json(response, 200, {{"stored", true}});
                 }));
  }

  server_.post("/v1/pellacor/llm",
               guarded([this](const FakeRequest& request, FakeResponse& response) {
                 const std::string authorization = request.get_header_value("authorization");
                 const json body = parsed(request.body);
                 std::vector<std::string> answer;
                 std::optional<std::uint64_t> charged;
                 std::optional<std::uint64_t> left;
                 {
                   // The lock covers only the ticket check and the copies, so the reply is built
                   // from one consistent set of values without blocking the setters. The 7 skips
                   // "Bearer ".
                   const std::lock_guard lock(mutex_);
                   if (!authorization.starts_with("Bearer ") ||
                       !tickets_.contains(authorization.substr(7))) {
                     write_json(response, 401, {{"code", "ticket"}});
                     return;
                   }
                   answer = answer_;
                   charged = charged_mc_;
                   left = budget_left_mc_;
                 }
                 // Set before the two reply shapes part, so both carry them. The charge here is
                 // fixed and separate from charged_mc_, which appears only in the usage event.
                 response.set_header("x-rorov-provider", "anthropic");
                 response.set_header("x-rorov-model", "claude-sonnet-5-5");
                 response.set_header("x-rorov-charged-mc", "120");
                 if (body.value("stream", false)) {
                   std::vector<std::string> pieces = FakeAnthropic::text_turn(answer);
                   if (charged || left) {
                     json usage = {{"type", "rorov.usage"}};
                     if (charged) {
                       usage["chargedMc"] = *charged;
                     }
                     if (left) {
                       usage["budgetLeftMc"] = *left;
                     }
                     // Goes in before the last piece, so the stream's closing event stays last.
                     // This needs text_turn to return at least one piece.
                     pieces.insert(pieces.end() - 1, sse_frame("rorov.usage", usage));
                   }
                   std::string text;
                   for (const auto& piece : pieces) {
                     text += piece;
                   }
                   response.status = 200;
                   response.set_content(text, "text/event-stream");
                   return;
                 }
                 // Without streaming, the pieces are joined into a single message, and the budget
                 // travels in a header as there is no event to hold it.
                 std::string whole;
                 for (const auto& piece : answer) {
                   whole += piece;
                 }
                 if (left) {
                   response.set_header("x-rorov-budget-left-mc", std::to_string(*left));
                 }
                 write_json(response, 200, FakeAnthropic::text_message(whole));
               }));

  server_.post("/v1/pellacor/tts",
               guarded([this](const FakeRequest& request, FakeResponse& response) {
                 const std::string authorization = request.get_header_value("authorization");
                 const json body = parsed(request.body);
                 std::optional<std::uint64_t> left;
                 std::optional<std::string> audio;
                 {
                   const std::lock_guard lock(mutex_);
                   if (!authorization.starts_with("Bearer ") ||
                       !tickets_.contains(authorization.substr(7))) {
                     write_json(response, 401, {{"code", "ticket"}});
                     return;
                   }
                   left = budget_left_mc_;
                   // Taken once the ticket holds but before the body is checked, so a request
                   // refused with 400 uses up the queued bytes too.
                   if (!spoken_next_.empty()) {
                     audio = std::move(spoken_next_.front());
                     spoken_next_.erase(spoken_next_.begin());
                   }
                 }
                 if (!body.is_object() || !body.contains("text") || !body["text"].is_string() ||
                     body.value("format", "") != "mp3_44100_128") {
                   write_json(response, 400, {{"code", "bad_request"}});
                   return;
                 }
                 std::uint64_t characters = 0;
                 for (const char c : body["text"].get<std::string>()) {
                   // Counts UTF-8 code points by leaving out continuation bytes, whose top bits
                   // are 10. The text "สวัสดี" has 18 bytes and 6 code points, vowel signs
                   // included, so it is charged 6.
                   characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
                 }
                 response.set_header("x-rorov-charged-mc", std::to_string(characters));
                 if (left) {
                   response.set_header("x-rorov-budget-left-mc", std::to_string(*left));
                 }
                 response.status = 200;
                 // Tests whether bytes were queued, not whether they are empty, so a queued empty
                 // string is sent as an empty body.
                 response.set_content(audio ? *audio : speech_mp3(), "audio/mpeg");
               }));

  // Profile pictures: a PNG, an SVG, an oversize one and a redirect to another host.
  server_.get("/a/me.png", guarded([](const FakeRequest&, FakeResponse& response) {
                // Media types ignore case and may carry parameters, so a client has to normalise
                // this header before it compares it with image/png.
                response.status = 200;
                response.set_content(std::string("\x89PNG\r\n\x1a\n-picture", 17),
                                     "IMAGE/PNG; charset=binary");
              }));
  server_.get("/a/me.svg", guarded([](const FakeRequest&, FakeResponse& response) {
                response.status = 200;
                response.set_content("<svg xmlns='http://www.w3.org/2000/svg'/>", "image/svg+xml");
              }));
  server_.get("/a/big.png", guarded([](const FakeRequest&, FakeResponse& response) {
                response.status = 200;
                // One byte more than 512 KiB.
                response.set_content(std::string(524'289, 'x'), "image/png");
              }));
  server_.get("/a/moved.png", guarded([](const FakeRequest&, FakeResponse& response) {
                response.status = 302;
                // The server also answers for the foreign host, so a client that follows this
                // would be served the picture and leave a recorded request.
                response.set_header("Location",
                                    std::string("https://") + kForeignHost + "/a/me.png");
              }));
}

}  // namespace zorvik::fakes
