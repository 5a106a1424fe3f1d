// Shared plumbing of the model-provider fakes: one HTTPS server per provider under its real host
// name, the key it accepts, and the next reply of its model endpoint: a whole JSON reply, or a
// server-sent-event stream sent piece by piece (optionally held open, to test cancels and cuts).
// Every request is recorded by the server; `json_bodies` gives the parsed request bodies.
#pragma once

#include "fakes/fake_https_server.hpp"

#include <nlohmann/json.hpp>

#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zorvik::fakes {

// One frame: "event: NAME" (left out when `event` is empty), "data: <compact JSON>", blank line.
// `line_end` is "\n" or "\r\n".
std::string sse_frame(std::string_view event, const nlohmann::json& data,
                      std::string_view line_end = "\n");

struct StreamScript {
  std::vector<std::string> pieces;  // written one by one, each flushed on its own
  // After the last piece the connection stays open, sending nothing, until the server is
  // destroyed or `release_held` is called.
  bool hold_open = false;
};

struct WholeReply {
  int status = 200;
  nlohmann::json body;
};

// One scripted answer of any status and body text (a catalogue's error page, a body that is not
// JSON), with headers of its own.
struct ScriptedReply {
  int status = 200;
  std::string body;
  std::string content_type = "application/json";
  std::vector<std::pair<std::string, std::string>> headers = {};
};

class ProviderFake {
 public:
  ProviderFake(std::string host, std::string key);
  virtual ~ProviderFake() = default;
  ProviderFake(const ProviderFake&) = delete;
  ProviderFake& operator=(const ProviderFake&) = delete;

  FakeHttpsServer& server() { return server_; }
  const FakeHttpsServer& server() const { return server_; }
  const std::string& key() const { return key_; }

  // The next answers of the model endpoint (they stay until replaced).
  void stream(StreamScript script);
  void respond(int status, nlohmann::json body);
  // Answers given one per request, in order, before the standing answer above.
  void script(std::vector<ScriptedReply> replies);
  // Every answer waits this long before it is sent (a catalogue's own latency, for benchmarks);
  // the wait ends early when the server shuts down.
  void set_reply_delay(std::chrono::milliseconds delay);

  // Every recorded request on `path_prefix` with its body parsed (null when not JSON).
  std::vector<nlohmann::json> json_bodies(std::string_view path_prefix = "/") const;
  std::vector<RecordedRequest> requests() const { return server_.requests(); }

 protected:
  // Answers a model call with the configured reply, or with `fallback` when none was set.
  void answer(fakes::FakeResponse& response, const std::function<WholeReply()>& fallback_whole,
              const std::function<StreamScript()>& fallback_stream, bool wants_stream);
  static void write_json(fakes::FakeResponse& response, int status, const nlohmann::json& body);

 private:
  void write_stream(fakes::FakeResponse& response, StreamScript script);

  std::string key_;
  FakeHttpsServer server_;
  mutable std::mutex mutex_;
  std::optional<StreamScript> stream_;  // guarded by mutex_
  std::optional<WholeReply> whole_;     // guarded by mutex_
  std::deque<ScriptedReply> scripted_;  // guarded by mutex_
  std::chrono::milliseconds delay_{0};  // guarded by mutex_
};

}  // namespace zorvik::fakes
