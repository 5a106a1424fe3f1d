// The one helper for servers that only this machine may reach (the media server, the MCP
// endpoint, and the sign-in redirect to come). Bound to 127.0.0.1 alone, on a chosen port or a
// free one; the listen backlog raised; connections served on the shared blocking pool, a bounded
// number at once with the rest queued; time-outs, so connections that never send a request
// cannot hold the others up.
//
// Two forms: `LoopbackServer` speaks HTTP through the server library; `LoopbackListener` hands
// each accepted connection whole to a handler that reads and writes its own bytes, for a
// protocol whose every limit and answer is fixed byte by byte (the MCP endpoint).
//
// The HTTP library stays inside loopback_server.cpp: handlers see the small request and response
// records below. The library never cuts a body to the request's Range header on its own: a
// handler that serves byte ranges reads the header itself (and sees every request, even one
// whose Range header the library could not read).
#pragma once

#include "core/http.hpp"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace zorvik::core {

struct LoopbackRequest {
  std::string method;
  std::string path;    // decoded, without the query
  std::string target;  // the request target as sent: path and query, nothing decoded
  http::Headers headers;
  std::vector<std::pair<std::string, std::string>> params;  // the query's, decoded, in order
  std::string body;

  // The `index`th value of a header (names compared without regard to ASCII case), or "".
  std::string header(std::string_view name, std::size_t index = 0) const;
  std::size_t header_count(std::string_view name) const;
};

// Hands one piece of a body to the connection; false when it cannot take it (gone).
using LoopbackWrite = std::function<bool(std::string_view piece)>;

// A reply: the status (200 unless set), headers, and either a whole body, a body read piece by
// piece as the connection takes it, or none.
class LoopbackResponse {
 public:
  // Writes up to `wanted` bytes of the body from `offset` through `write`; false ends the reply
  // and closes the connection.
  using Reader =
      std::function<bool(std::uint64_t offset, std::size_t wanted, const LoopbackWrite& write)>;

  LoopbackResponse() = default;
  // Runs the release of a piece-by-piece body that was never handed to a connection.
  ~LoopbackResponse();
  LoopbackResponse(const LoopbackResponse&) = delete;
  LoopbackResponse& operator=(const LoopbackResponse&) = delete;

  int status = 200;

  void set_header(std::string name, std::string value);
  bool has_header(std::string_view name) const;
  void set_content(std::string body, std::string content_type);
  // A body of `length` bytes; `release` runs once when the reply is done with it (sent, failed
  // or dropped).
  void set_content_provider(std::uint64_t length, std::string content_type, Reader read,
                            std::function<void()> release);

  // For the server: what the handler asked for.
  struct Provided {
    std::uint64_t length = 0;
    std::string content_type;
    Reader read;
    std::function<void()> release;
  };
  const http::Headers& headers() const { return headers_; }
  const std::optional<std::pair<std::string, std::string>>& content() const { return content_; }
  // Hands the piece-by-piece body over; its release is then the taker's to run.
  std::optional<Provided> take_provided();

 private:
  http::Headers headers_;
  std::optional<std::pair<std::string, std::string>> content_;  // body, content type
  std::optional<Provided> provided_;
};

struct LoopbackSettings {
  std::uint16_t port = 0;  // 0: a free port, read back with `port()`
  // Connections served at once; more wait in a queue for one of them to end.
  std::size_t max_connections = 256;
  // How long a kept-alive connection waits for its next request, and a request for its bytes.
  std::chrono::seconds idle_timeout{1};
  std::chrono::seconds read_timeout{2};
  // Requests on one connection before it is closed. Small replies that come often (a player
  // seeking through ranges) would otherwise reconnect every few requests.
  std::size_t keep_alive_max_count = 10'000;
};

class LoopbackServer {
 public:
  using Handler = std::function<void(const LoopbackRequest&, LoopbackResponse&)>;
  // Every request of `method`, whatever its path (the handler looks at it); HEAD requests go to
  // the GET route. Any other request gets 404.
  struct Route {
    http::Method method = http::Method::get;
    Handler handler;
  };

  // Binds 127.0.0.1 and starts serving on a thread of its own; the failure's text otherwise.
  static std::expected<std::unique_ptr<LoopbackServer>, std::string> start(
      std::vector<Route> routes, LoopbackSettings settings = {});

  // Stops listening and waits for every connection to end.
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  std::uint16_t port() const { return port_; }
  // "http://127.0.0.1:<port>".
  std::string origin() const;

 private:
  struct Impl;
  LoopbackServer() = default;
  std::unique_ptr<Impl> impl_;
  std::uint16_t port_ = 0;
};

// One accepted connection, read and written by its handler. Closed when it goes.
class LoopbackStream {
 public:
  enum class ReadFailure { closed = 1, failed, timed_out };

  explicit LoopbackStream(int fd) : fd_(fd) {}
  // `on_request` runs at the first `begin_request`.
  LoopbackStream(int fd, std::function<void()> on_request)
      : fd_(fd), on_request_(std::move(on_request)) {}
  ~LoopbackStream();
  LoopbackStream(const LoopbackStream&) = delete;
  LoopbackStream& operator=(const LoopbackStream&) = delete;

  // What has arrived, at most `buffer.size()` bytes, waiting for some until `deadline`; `closed`
  // when the peer has ended its side.
  std::expected<std::size_t, ReadFailure> read_some(std::span<char> buffer,
                                                    std::chrono::steady_clock::time_point deadline);
  // All of `bytes`; false when the peer is gone or takes nothing for `stall_limit`.
  bool write_all(std::string_view bytes,
                 std::chrono::milliseconds stall_limit = std::chrono::seconds(10));
  // Ends the sending side, then reads and drops whatever the peer still sends until it closes,
  // for at most `linger`: closing with unread bytes would reset the connection, and a reset may
  // take the reply away from a peer that has not read it yet.
  void finish(std::chrono::milliseconds linger = std::chrono::seconds(2));

  // Tells the listener that a real request is under way on this connection (the whole of it has
  // come and been accepted): until then the connection counts as idle, and a listener at its cap
  // may close it to make room (`LoopbackListenerSettings::close_idle_at_cap`). A request whose
  // body is still trickling in is not yet under way.
  void begin_request();

 private:
  int fd_;
  std::function<void()> on_request_;
};

struct LoopbackListenerSettings {
  std::uint16_t port = 0;  // 0: a free port, read back with `port()`
  int backlog = 128;
  // Connections served at once. While this many are open no more are accepted: new ones wait in
  // the listen backlog, so a local peer cannot use up the process's descriptors.
  std::size_t max_connections = 64;
  // At the cap, with a connection waiting to be accepted, close the oldest connection that has
  // not begun a request (`LoopbackStream::begin_request`) rather than let the newcomer wait:
  // connections that send nothing then cannot hold the server. Off, a newcomer waits for any
  // connection to end.
  bool close_idle_at_cap = false;
  // After an accept that failed (descriptors used up, say), before the next one.
  std::chrono::milliseconds accept_retry{200};
};

class LoopbackListener {
 public:
  // Runs once per accepted connection on the blocking pool; the connection is closed when it
  // returns. Peers that are not loopback addresses are closed before it sees them.
  using Serve = std::function<void(LoopbackStream& stream)>;

  // Binds 127.0.0.1 (address reuse on, so a restart can take the port of a listener just
  // closed) and starts accepting on a thread of its own; the system's error otherwise.
  static std::expected<std::unique_ptr<LoopbackListener>, std::error_code> start(
      LoopbackListenerSettings settings, Serve serve);

  // Stops accepting and closes the listening socket before it returns; connections already
  // accepted run on to their end.
  ~LoopbackListener();
  LoopbackListener(const LoopbackListener&) = delete;
  LoopbackListener& operator=(const LoopbackListener&) = delete;

  std::uint16_t port() const { return port_; }

 private:
  struct Impl;
  LoopbackListener() = default;
  std::unique_ptr<Impl> impl_;
  std::uint16_t port_ = 0;
};

}  // namespace zorvik::core
