// What the MCP tests share: a raw loopback HTTP exchange (the transport's edge cases need bytes
// no client library sends), an event sink that records `mcp://call` and can answer it, and a
// server of the test's own on a temporary folder.
#pragma once

#include "core/event_sink.hpp"
#include "core/scoped_temp_folder.hpp"
#include "mcp/mcp_server.hpp"
#include "mcp/tool_calls.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace zorvik::mcp::testing {

// A connected socket to 127.0.0.1:port; -1 on failure.
inline int connect_to(std::uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

inline void send_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent <= 0) {
      return;
    }
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
}

// Everything the server sends until it closes.
inline std::string read_to_end(int fd) {
  std::string out;
  char piece[65536];
  for (;;) {
    const ssize_t got = ::recv(fd, piece, sizeof piece, 0);
    if (got <= 0) {
      return out;
    }
    out.append(piece, static_cast<std::size_t>(got));
  }
}

// Sends `bytes` (closing the sending side afterwards when `close_send`), reads the whole reply.
inline std::string http_exchange(std::uint16_t port, std::string_view bytes,
                                 bool close_send = false) {
  const int fd = connect_to(port);
  if (fd < 0) {
    return {};
  }
  send_all(fd, bytes);
  if (close_send) {
    ::shutdown(fd, SHUT_WR);
  }
  std::string reply = read_to_end(fd);
  ::close(fd);
  return reply;
}

struct HttpReply {
  int status = 0;
  std::string head;
  std::string body;
};

inline HttpReply split_reply(const std::string& raw) {
  HttpReply reply;
  const auto end = raw.find("\r\n\r\n");
  if (end == std::string::npos || raw.size() < 12) {
    reply.head = raw;
    return reply;
  }
  reply.status = std::stoi(raw.substr(9, 3));
  reply.head = raw.substr(0, end);
  reply.body = raw.substr(end + 4);
  return reply;
}

// A POST to /mcp with the usual headers and `extra` lines (each ending in CR LF).
inline std::string post(std::string_view body, std::string_view token,
                        std::string_view extra = "") {
  std::string request = "POST /mcp HTTP/1.1\r\nHost: 127.0.0.1\r\n";
  if (!token.empty()) {
    request += "Authorization: Bearer " + std::string(token) + "\r\n";
  }
  request += extra;
  request += "Content-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
             "\r\n\r\n";
  request += body;
  return request;
}

// Records every event; `on_call` (when set) runs for each `mcp://call` on a thread of its own.
class RecordingSink final : public core::EventSink {
 public:
  std::function<void(const nlohmann::json& call)> on_call;

  void emit(std::string_view event, std::string payload_json) override {
    auto payload = nlohmann::json::parse(payload_json);
    {
      std::lock_guard lock(mutex_);
      events_.push_back({std::string(event), payload});
    }
    changed_.notify_all();
    if (event == core::kMcpCallEvent && on_call) {
      std::thread([handler = on_call, payload] { handler(payload); }).detach();
    }
  }

  // Waits (as a hang guard, 60 s) until `count` events have come; their copies.
  std::vector<std::pair<std::string, nlohmann::json>> wait_for(std::size_t count) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, std::chrono::seconds(60), [&] { return events_.size() >= count; });
    return events_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::pair<std::string, nlohmann::json>> events_;
};

// A state on a temporary folder, switched on with a recording sink.
class ServerTest : public ::testing::Test {
 protected:
  // Never on the default port, which the user's own app may hold: port 0 in the settings binds
  // a free one (and saves it).
  void start(McpTimings timings = {}) {
    McpConfig config;
    config.port = 0;
    ASSERT_TRUE(write_mcp_config(folder(), config).has_value());
    state_ = McpState::create(folder(), timings);
    const auto status = mcp_set_enabled(*state_, true, sink_);
    ASSERT_TRUE(status.has_value()) << status.error();
    ASSERT_TRUE(status->running);
    port_ = status->port;
    token_ = state_->config_copy().token;
  }

  std::filesystem::path folder() const { return temp_.path() / "data"; }

  zorvik::testing::ScopedTempFolder temp_;
  std::shared_ptr<RecordingSink> sink_ = std::make_shared<RecordingSink>();
  std::shared_ptr<McpState> state_;
  std::uint16_t port_ = 0;
  std::string token_;
};

}  // namespace zorvik::mcp::testing
