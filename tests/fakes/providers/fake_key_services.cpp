/*
 * Serves imitations of three web services, each from its own HTTPS server, whose handlers are
 * registered in the constructors. A request passes the key check first; only then is a configured
 * answer looked up, and the built-in reply comes last. The ElevenLabs voice routes take their
 * single-use answers from per-route queues and work on one in-memory account, so a cloned voice
 * shows up in the next listing and a deleted one disappears from it. That account and the queues
 * share one mutex, because handlers and test code may touch them from different threads. The user,
 * Pexels and Pixabay handlers pass accepted requests to the base class, where standing, scripted
 * and delayed replies are handled.
 */
#include "fakes/providers/fake_key_services.hpp"

#include "core/base64.hpp"
#include "fakes/providers/speech_audio.hpp"

#include <algorithm>

namespace zorvik::fakes {

using nlohmann::json;

namespace {

// Both the slice and the `has_more` flag are computed from this size, so a test needs more than
// 100 voices to see a second page.
constexpr std::size_t kVoicesPageSize = 100;

// The text's characters, one UTF-8 sequence each, as the service lists them.
std::vector<std::string> characters_of(std::string_view text) {
  // The length of a sequence is read from its lead byte alone: "aส" gives one string of 1 byte and
  // one of 3, since the lead 0xE0 falls below 0xF0. A sequence cut off at the end of the text
  // yields the bytes that are left, because substr clamps, and the loop then stops as `at` has
  // passed the size.
  std::vector<std::string> out;
  std::size_t at = 0;
  while (at < text.size()) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    out.emplace_back(text.substr(at, length));
    at += length;
  }
  return out;
}

}  // namespace

FakeElevenLabs::FakeElevenLabs(std::string key) : ProviderFake(kHost, std::move(key)) {
  // This is the one ElevenLabs route that ends in answer(), so `respond`, `script` and the reply
  // delay act here, while the voice routes below look only at what `queue` stored.
  server().get("/v1/user",
               [this](const fakes::FakeRequest& request, fakes::FakeResponse& response) {
                 if (request.get_header_value("xi-api-key") != this->key()) {
                   write_json(response, 401, error_body("invalid_api_key", "Invalid API key"));
                   return;
                 }
                 answer(
                     response,
                     [] {
                       return WholeReply{200, json{{"subscription", json{{"tier", "free"}}}}};
                     },
                     [] { return StreamScript{}; }, false);
               });

  // Text to speech with the characters' timing: MP3 of the text unless a test queued an answer.
  server().post("/v1/text-to-speech/([^/]+)/with-timestamps",
                [this](const fakes::FakeRequest& request, fakes::FakeResponse& response) {
                  if (refused(request, response)) {
                    return;
                  }
                  // A queued answer goes out before the body is looked at, so a test gets it even
                  // for a request that would otherwise be answered with 400.
                  if (auto queued = next_queued(Route::speech)) {
                    write_json(response, queued->status, queued->body);
                    return;
                  }
                  // With exceptions turned off, a body that is not JSON parses to a discarded
                  // value; that is not an object, so it takes the same 400 branch as a missing
                  // text.
                  const json body = json::parse(request.body, nullptr, false);
                  if (!body.is_object() || !body.contains("text") || !body["text"].is_string()) {
                    write_json(response, 400, error_body("invalid_request", "text is required"));
                    return;
                  }
                  write_json(response, 200, speech_reply(body["text"].get<std::string>()));
                });

  // The account's voices, a page at a time; the token names the page that follows.
  server().get("/v2/voices", [this](const fakes::FakeRequest& request,
                                    fakes::FakeResponse& response) {
    if (refused(request, response)) {
      return;
    }
    if (auto queued = next_queued(Route::voices)) {
      write_json(response, queued->status, queued->body);
      return;
    }
    // A token without the "page-" prefix, such as the empty one of a first request, leaves this at
    // page 0.
    std::size_t page = 0;
    const std::string token = request.get_param_value("next_page_token");
    if (token.starts_with("page-")) {
      page = std::stoul(token.substr(5));
    }
    // Taken only after next_queued has returned, because that call locks the same non-recursive
    // mutex; locking earlier would make the thread wait for itself.
    std::lock_guard lock(voice_mutex_);
    // Clamping both ends keeps the iterators inside the list. With 250 voices, "page-2" gives 200
    // to 250 and no further token, and "page-3" gives an empty page from 250 to 250.
    const std::size_t from = std::min(page * kVoicesPageSize, voices_.size());
    const std::size_t to = std::min(from + kVoicesPageSize, voices_.size());
    const bool more = to < voices_.size();
    write_json(
        response, 200,
        json{{"voices", json(std::vector<json>(voices_.begin() + static_cast<long>(from),
                                               voices_.begin() + static_cast<long>(to)))},
             {"has_more", more},
             {"total_count", nullptr},
             {"next_page_token", more ? json("page-" + std::to_string(page + 1)) : json(nullptr)}});
  });

  // Instant voice cloning: a named form with at least one file makes "cloned<n>Voice".
  server().post(
      "/v1/voices/add", [this](const fakes::FakeRequest& request, fakes::FakeResponse& response) {
        if (refused(request, response)) {
          return;
        }
        if (auto queued = next_queued(Route::add_voice)) {
          write_json(response, queued->status, queued->body);
          return;
        }
        if (!request.files.contains("name") || !request.files.contains("files")) {
          write_json(response, 422, error_body("invalid_request", "name and files are required"));
          return;
        }
        std::lock_guard lock(voice_mutex_);
        // The counter is raised before use, so the first clone is "cloned1Voice". It never goes
        // down, so deleting a clone does not free its id for a later one.
        const std::string id = "cloned" + std::to_string(++clones_) + "Voice";
        // The clone goes to the end of the list, hence onto the last page, and carries the English
        // entry alone because `thai` keeps its default.
        voices_.push_back(api_voice(id, request.files.find("name")->second.content, "cloned"));
        write_json(response, 200, json{{"voice_id", id}, {"requires_verification", false}});
      });

  // Deleting a voice of the account; one it does not have is 404, as the service answers.
  server().on("DELETE", "/v1/voices/([^/]+)",
              [this](const fakes::FakeRequest& request, fakes::FakeResponse& response) {
                if (refused(request, response)) {
                  return;
                }
                if (auto queued = next_queued(Route::delete_voice)) {
                  write_json(response, queued->status, queued->body);
                  return;
                }
                const std::string id = request.matches[1].str();
                std::lock_guard lock(voice_mutex_);
                // A listed voice without a "voice_id" compares as an empty string, which cannot
                // match, since the route pattern demands at least one character.
                const auto found = std::find_if(
                    voices_.begin(), voices_.end(),
                    [&](const json& voice) { return voice.value("voice_id", "") == id; });
                if (found == voices_.end()) {
                  write_json(response, 404,
                             error_body("voice_not_found", "A voice with this id was not found"));
                  return;
                }
                // The removal and its record happen under one lock, so deleted() cannot report a
                // voice that is still waiting to be erased. Just the first match goes, and an
                // unknown id or a queued answer records nothing.
                voices_.erase(found);
                deleted_.push_back(id);
                write_json(response, 200, json{{"status", "ok"}});
              });
}

// A true result means the 401 is already written and the handler must return at once. Handlers
// call this before next_queued, so a request with a wrong key does not use up a queued answer.
bool FakeElevenLabs::refused(const fakes::FakeRequest& request, fakes::FakeResponse& response) {
  if (request.get_header_value("xi-api-key") == key()) {
    return false;
  }
  write_json(response, 401, error_body("invalid_api_key", "Invalid API key"));
  return true;
}

void FakeElevenLabs::queue(Route route, int status, json body) {
  std::lock_guard lock(voice_mutex_);
  queued_[route].push_back(WholeReply{status, std::move(body)});
}

// Locks the mutex itself, so callers must not hold it. Looking up a route that was never queued
// creates an empty queue for it, which is harmless and reads as "nothing queued".
std::optional<WholeReply> FakeElevenLabs::next_queued(Route route) {
  std::lock_guard lock(voice_mutex_);
  auto& queue = queued_[route];
  if (queue.empty()) {
    return std::nullopt;
  }
  WholeReply reply = std::move(queue.front());
  queue.pop_front();
  return reply;
}

// Replaces the list as a whole, dropping clones made so far; the record of deletions and the clone
// counter carry on unchanged.
void FakeElevenLabs::set_voices(std::vector<json> voices) {
  std::lock_guard lock(voice_mutex_);
  voices_ = std::move(voices);
}

std::vector<std::string> FakeElevenLabs::deleted() const {
  std::lock_guard lock(voice_mutex_);
  return deleted_;
}

json FakeElevenLabs::api_voice(std::string_view id, std::string_view name,
                               std::string_view category, bool thai) {
  json languages = json::array({json{{"language", "en"}, {"model_id", "eleven_v4"}}});
  if (thai) {
    languages.push_back(json{{"language", "th"}, {"model_id", "eleven_v4"}, {"accent", "thai"}});
  }
  return json{{"voice_id", id},
              {"name", name},
              {"category", category},
              {"labels", json{{"gender", "female"}, {"age", "young"}, {"accent", "american"}}},
              {"preview_url", "https://storage.example/" + std::string(id) + ".mp3"},
              {"verified_languages", languages}};
}

// Splits one second evenly, whatever the length of the text: two characters start at 0 and 0.5 and
// end at 0.5 and 1. Each end equals the next start, so there are no gaps. Empty text skips the
// loop, so nothing is divided by zero and the three arrays are empty. The audio does not depend on
// the text.
json FakeElevenLabs::speech_reply(std::string_view text) {
  const std::vector<std::string> characters = characters_of(text);
  json starts = json::array();
  json ends = json::array();
  for (std::size_t i = 0; i < characters.size(); ++i) {
    starts.push_back(static_cast<double>(i) / static_cast<double>(characters.size()));
    ends.push_back(static_cast<double>(i + 1) / static_cast<double>(characters.size()));
  }
  const json alignment{{"characters", characters},
                       {"character_start_times_seconds", starts},
                       {"character_end_times_seconds", ends}};
  return json{{"audio_base64", core::base64_encode(speech_mp3())},
              {"alignment", alignment},
              {"normalized_alignment", alignment}};
}

json FakeElevenLabs::error_body(std::string_view status, std::string_view message) {
  return json{{"detail", json{{"status", status}, {"message", message}}}};
}

FakePexels::FakePexels(std::string key) : ProviderFake(kHost, std::move(key)) {
  // The key test asks the video search; the stock search asks both. A page without items unless
  // a test sets one.
  for (const char* path : {"/v1/videos/search", "/v1/search"}) {
    // Worked out per path and captured by value, as the handler runs long after the loop variable
    // is gone. It picks the name of the empty list in the reply, "videos" or "photos".
    const bool videos = std::string_view(path) == "/v1/videos/search";
    server().get(path, [this, videos](const fakes::FakeRequest& request,
                                      fakes::FakeResponse& response) {
      if (request.get_header_value("Authorization") != this->key()) {
        write_json(response, 401, json{{"status", 401}, {"code", "Unauthorized"}});
        return;
      }
      {
        // The inner block releases the lock before answer(), which may wait for the configured
        // delay; set_rate_limit_remaining would otherwise block for that time.
        std::lock_guard lock(header_mutex_);
        if (remaining_) {
          response.set_header("X-Ratelimit-Remaining", *remaining_);
        }
      }
      answer(
          response,
          [videos] {
            return WholeReply{
                200,
                json{{"page", 1}, {"per_page", 1}, {videos ? "videos" : "photos", json::array()}}};
          },
          [] { return StreamScript{}; }, false);
    });
  }
}

void FakePexels::set_rate_limit_remaining(std::optional<std::string> value) {
  std::lock_guard lock(header_mutex_);
  remaining_ = std::move(value);
}

FakePixabay::FakePixabay(std::string key) : ProviderFake(kHost, std::move(key)) {
  // "/api/" searches images, "/api/videos/" videos; the key travels in the query.
  server().get("/api/(videos/)?",
               [this](const fakes::FakeRequest& request, fakes::FakeResponse& response) {
                 if (request.get_param_value("key") != this->key()) {
                   // The refusal is plain text marked as HTML, not JSON, so a client has to
                   // recognise a bad key by something other than a parsed error object.
                   response.status = 400;
                   response.set_content("[ERROR 400] Invalid or missing API key", "text/html");
                   return;
                 }
                 answer(
                     response,
                     [] {
                       return WholeReply{200, json{{"total", 1}, {"hits", json::array()}}};
                     },
                     [] { return StreamScript{}; }, false);
               });
}

}  // namespace zorvik::fakes
