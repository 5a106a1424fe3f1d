// The one helper for HTTP servers that only this machine may reach (the media server, and the
// listeners still to come: MCP, the sign-in redirect). Bound to 127.0.0.1 alone, on a chosen
// port or a free one; the listen backlog raised to the system's maximum; connections served on
// the shared blocking pool, a bounded number at once with the rest queued; short idle and read
// time-outs, so connections that never send a request cannot hold the others up.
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
#include <string>
#include <string_view>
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

}  // namespace zorvik::core
