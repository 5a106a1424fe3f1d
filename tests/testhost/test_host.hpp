// The test host: the command table over loopback HTTP, for the front end's browser tests and
// for end-to-end tests of the back end.
//   POST /invoke/<command>  JSON object body (or application/octet-stream for a raw body) ->
//                           {"ok":true,"value":<result>} or {"ok":false,"error":<rejection>}
//   GET  /events            server-sent events, one JSON line each (see EventHub)
//   GET  /asset/<path>      a local file (the percent-encoded absolute path) that the asset
//                           scope allows: the host installs the process's scope, as the shell
//                           does, and serves what the page's pictures and media name
//   POST /test/emit         {"event":<name>,"payload":<value>}, only with --test-emit
//   POST /test/pause        {"point":<name>}: threads that reach the test point stop there,
//   POST /test/resume       {"point":<name>}: and go on again; only with --test-points, which
//                           also sends each point reached as the event "test://point"
//                           {"point":<name>}
//   POST /test/dialog       {"command":"save"|"open","answer":<path, list of paths or null>},
//                           only with --test-dialogs: the next `plugin:dialog|<command>` call
//                           answers it, and its paths count as returned by that dialog, as when
//                           the user picks them in the app; with no answer waiting, the call
//                           answers null (cancelled)
#pragma once

#include "commands/registry.hpp"
#include "core/event_sink.hpp"

#include <expected>
#include <memory>
#include <string>

namespace zorvik::testhost {

class TestHost {
 public:
  struct TestRoutes {
    bool emit = false;
    bool points = false;
    bool dialogs = false;
  };
  TestHost(const commands::CommandRegistry& registry, TestRoutes test_routes);
  ~TestHost();
  TestHost(const TestHost&) = delete;
  TestHost& operator=(const TestHost&) = delete;

  // Binds 127.0.0.1 only; `port` 0 takes any free port. The bound port, or the failure text.
  std::expected<int, std::string> bind(int port);

  // Serves until stop(); call once, after bind().
  void serve();

  // Ends the event streams and the server; serve() then returns. Safe from any thread.
  void stop();

  // The sink the commands send their events through (to every `GET /events` stream).
  std::shared_ptr<core::EventSink> events() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace zorvik::testhost
